#include "platform/linux/X11PanelWindowHints.h"

#include <QList>
#include <QWidget>
#include <cstdlib>

#include "platform/linux/X11Display.h"

namespace {

constexpr uint32_t allDesktops = 0xFFFFFFFF;

QList<xcb_atom_t> atomListProperty(xcb_connection_t* connection, xcb_window_t window,
                                   xcb_atom_t property) {
    QList<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply != nullptr && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            atoms.append(values[i]);
        }
    }
    std::free(reply);
    return atoms;
}

}  // namespace

void X11PanelWindowHints::prepareFloatingPanel(QWidget& panel) {
    const auto display = X11Display::current();
    if (!display) {
        return;
    }
    xcb_connection_t* connection = display->connection();
    // winId() creates the native window; the window manager reads these hints when
    // it is mapped, and drops _NET_WM_STATE again when it is withdrawn.
    const auto window = static_cast<xcb_window_t>(panel.winId());

    const xcb_atom_t state = display->atom("_NET_WM_STATE");
    QList<xcb_atom_t> atoms = atomListProperty(connection, window, state);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = display->atom(name);
        if (atom != XCB_ATOM_NONE && !atoms.contains(atom)) {
            atoms.append(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.constData());

    // Sticky through the desktop number: some window managers ignore _NET_WM_STATE_STICKY.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, display->atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(connection);
}

bool X11PanelWindowHints::compositorActive() const {
    const auto display = X11Display::current();
    if (!display) {
        return false;
    }
    const xcb_atom_t selection =
        display->atom("_NET_WM_CM_S" + QByteArray::number(display->screenNumber()));
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    xcb_connection_t* connection = display->connection();
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}
