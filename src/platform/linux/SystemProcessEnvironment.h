#pragma once

#include "platform/ProcessEnvironment.h"

// The environment this process was started with.
class SystemProcessEnvironment final : public ProcessEnvironment {
public:
    bool contains(const QString& name) const override;
};
