#pragma once

#include <QList>
#include <memory>

#include "platform/ApplicationWindow.h"

// The program's top-level windows and whether the program is the active one.
class ApplicationWindows {
public:
    virtual ~ApplicationWindows() = default;

    // Every top-level window of the program (menus and tooltips aside).
    virtual QList<std::shared_ptr<ApplicationWindow>> windows() const = 0;
    virtual bool isActive() const = 0;
    // Brings the program to the front and gives its front window the focus.
    virtual void activateIgnoringOtherApps() = 0;
};
