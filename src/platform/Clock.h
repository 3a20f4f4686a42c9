#pragma once

#include <QDateTime>

// The current local time, injectable so that names and delays can be tested.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
};
