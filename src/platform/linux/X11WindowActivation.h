#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

// Asks the window manager to give a window that is being shown the keyboard
// focus, the way a click on it would. Window managers refuse a request whose
// timestamp is older than the user's last action elsewhere, and Qt's idea of
// the time is that of the last event it received, which in a Wayland session
// may be minutes old: so once the window is mapped, a fresh server time is
// fetched through a property change on it, and the request carries that.
// Lives as a child of the widget and deletes itself once the request is sent.
class X11WindowActivation final : public QObject, public QAbstractNativeEventFilter {
public:
    // Call right after the widget is shown; does nothing off X11.
    static void activateWhenMapped(QWidget& widget);

    ~X11WindowActivation() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11WindowActivation(QWidget& widget, xcb_connection_t* connection, xcb_window_t root,
                        xcb_window_t window, xcb_atom_t timeProperty, xcb_atom_t activeWindow);

    // Appends nothing to a property of our own: the PropertyNotify that
    // follows carries the server's current time.
    void askServerTime();
    void sendActivation(xcb_timestamp_t time);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_window_t window_;
    xcb_atom_t timeProperty_;
    xcb_atom_t activeWindow_;
    enum class Step { waitingForMap, waitingForTime, sent };
    Step step_ = Step::waitingForMap;
};
