#pragma once

#include "platform/Clock.h"

// The wall clock in the user's time zone.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};
