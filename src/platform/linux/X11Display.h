#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <optional>

// The X server connection Qt opened, with the little we ask of it directly:
// the default screen's root and number, and atoms by name. Nothing when the
// application does not run on the xcb platform (offscreen tests, Wayland).
class X11Display {
public:
    static std::optional<X11Display> current();

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t rootWindow() const { return root_; }
    int screenNumber() const { return screenNumber_; }
    // XCB_ATOM_NONE when the server cannot make the atom.
    xcb_atom_t atom(const QByteArray& name) const;

private:
    X11Display(xcb_connection_t* connection, xcb_window_t root, int screenNumber);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    int screenNumber_;
};
