#pragma once

#include "platform/ApplicationWindows.h"

// The program's top-level widgets as windows with levels: a FloatingPanel
// keeps its own level, any other window is floating while it stays on top.
class QtApplicationWindows final : public ApplicationWindows {
public:
    QList<std::shared_ptr<ApplicationWindow>> windows() const override;
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
};
