#pragma once

#include <QMargins>
#include <QRegion>
#include <optional>

class QWidget;

// Window-manager and compositor hints that Qt does not expose: floating panels
// stay out of the taskbar and pager and appear on every virtual desktop, say
// what kind of window they are, where their own shadow lies, and where the
// compositor may blur what lies behind their glass.
class PanelWindowHints {
public:
    // What a panel is to the window manager.
    enum class WindowType {
        // A small persistent tool window (the capture toolbar).
        utility,
        // A passing card that appears by itself and goes away (the preview).
        notification,
        // An ordinary application window (the onboarding).
        normal,
    };

    // Whether a panel that never takes the focus listens for keys of its own.
    enum class Keys {
        none,
        // Escape closes it while the user works in another application: where
        // keys reach us only through the focus (XWayland under GNOME or KDE
        // Plasma) the panel takes the keyboard focus once it is on the screen,
        // and the desktop hands it back when the panel goes.
        escape,
    };

    virtual ~PanelWindowHints() = default;

    // Call before the panel is shown.
    virtual void prepareFloatingPanel(QWidget& panel, Keys keys) = 0;
    // Whether a compositing manager runs, so translucent windows look translucent.
    virtual bool compositorActive() const = 0;
    // Call right after the panel is shown: lets a compositor drop a shadow it
    // made for the window before the window manager had shown it, and hands
    // the keyboard to a panel that needs it for its keys.
    virtual void panelShown(QWidget& panel) = 0;

    // Keeps the type through later changes of the panel's Qt window flags.
    virtual void setWindowType(QWidget& panel, WindowType type) = 0;
    // The clear margins in which the panel draws its own shadow, so that a
    // compositor adds none around the whole window; nullopt when the panel has
    // none (opaque glass clipped to its shape).
    virtual void setFrameExtents(QWidget& panel, const std::optional<QMargins>& extents) = 0;
    // Whether the compositor blurs behind windows that ask for it.
    virtual bool blurBehindAvailable() const = 0;
    // Asks for the blur behind this area of the panel (its own coordinates);
    // an empty region withdraws the request.
    virtual void setBlurBehindRegion(QWidget& panel, const QRegion& region) = 0;
};
