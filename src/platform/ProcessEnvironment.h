#pragma once

#include <QString>

// The process environment, read-only.
class ProcessEnvironment {
public:
    virtual ~ProcessEnvironment() = default;

    // True when the variable is present, also with an empty value.
    virtual bool contains(const QString& name) const = 0;
};
