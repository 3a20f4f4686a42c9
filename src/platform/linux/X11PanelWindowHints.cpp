#include "platform/linux/X11PanelWindowHints.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/linux/X11Display.h"
#include "platform/linux/X11WindowActivation.h"

namespace {

constexpr uint32_t allDesktops = 0xFFFFFFFF;

// Marks a panel prepared to take the focus for its keys.
constexpr char takesFocusProperty[] = "_clipwren_takes_focus";

// Qt's xcb plugin writes _NET_WM_WINDOW_TYPE again whenever a window's flags
// change; it adds the types named by this dynamic property of the QWindow
// (bits of its own window-type enumeration) in front of those it derives
// from the flags.
constexpr char qtWindowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int qtNormalTypeBit = 0x000001;
constexpr int qtUtilityTypeBit = 0x000020;
constexpr int qtNotificationTypeBit = 0x000800;

// Compositors announce the blur effect by putting a property of this name on
// the root window; the same atom names the request on a client window.
constexpr char blurBehindRegionAtom[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";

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

int qtWindowTypeBit(PanelWindowHints::WindowType type) {
    switch (type) {
        case PanelWindowHints::WindowType::utility:
            return qtUtilityTypeBit;
        case PanelWindowHints::WindowType::notification:
            return qtNotificationTypeBit;
        case PanelWindowHints::WindowType::normal:
            break;
    }
    return qtNormalTypeBit;
}

QByteArray windowTypeAtomName(PanelWindowHints::WindowType type) {
    switch (type) {
        case PanelWindowHints::WindowType::utility:
            return "_NET_WM_WINDOW_TYPE_UTILITY";
        case PanelWindowHints::WindowType::notification:
            return "_NET_WM_WINDOW_TYPE_NOTIFICATION";
        case PanelWindowHints::WindowType::normal:
            break;
    }
    return "_NET_WM_WINDOW_TYPE_NORMAL";
}

// Device pixels: the X server knows nothing of Qt's scaling.
uint32_t devicePixels(int logical, qreal ratio) {
    return static_cast<uint32_t>(std::max(0L, std::lround(logical * ratio)));
}

// Puts a list of numbers on the panel's window under the property's name, or
// removes the property when the list is empty.
void writeCardinals(QWidget& panel, const char* name, const QList<uint32_t>& values) {
    const auto display = X11Display::current();
    if (!display) {
        return;
    }
    xcb_connection_t* connection = display->connection();
    const auto window = static_cast<xcb_window_t>(panel.winId());
    const xcb_atom_t property = display->atom(name);
    if (values.isEmpty()) {
        xcb_delete_property(connection, window, property);
    } else {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL,
                            32, static_cast<uint32_t>(values.size()), values.constData());
    }
    xcb_flush(connection);
}

// The height the X server gives the window now, in device pixels.
std::optional<int> serverHeight(xcb_window_t window) {
    const auto display = X11Display::current();
    if (!display) {
        return std::nullopt;
    }
    xcb_connection_t* connection = display->connection();
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    std::optional<int> height;
    if (reply != nullptr) {
        height = reply->height;
    }
    std::free(reply);
    return height;
}

// xcompmgr decides whether a window casts its own shadow when the window
// manager first configures the window's frame, which happens before the
// frame is mapped and before xcompmgr has looked at its visual: a clear
// (ARGB) panel may then get a shadow under its whole rectangle, a dark box
// around the glass. It forgets that shadow when the frame changes size, and
// once the frame is mapped it knows better. So once the panel is on the
// screen (its first expose comes after the frame's mapping), it grows by a
// pixel and, once the window manager has given it that size, goes back.
// Openbox merges configure requests that wait together, which would leave
// the frame's size as it was: the way back is asked only after the server
// reports the taller window (or after a while, should nothing manage it).
constexpr std::chrono::milliseconds growthCheckInterval{10};
constexpr std::chrono::milliseconds growthPatience{2000};

class CompositorShadowReset final : public QObject {
public:
    explicit CompositorShadowReset(QWidget& panel) : QObject(&panel), panel_(&panel) {
        panel.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || window == nullptr || !window->isExposed()) {
            return false;
        }
        window->removeEventFilter(this);
        // Not from inside the window system's event: after it, in order.
        QTimer::singleShot(0, this, [this] { grow(); });
        return false;
    }

private:
    void grow() {
        if (!panel_ || !panel_->isVisible()) {
            deleteLater();
            return;
        }
        const auto window = static_cast<xcb_window_t>(panel_->winId());
        const std::optional<int> heightBefore = serverHeight(window);
        const QSize size = panel_->size();
        panel_->setFixedSize(size + QSize(0, 1));
        // The extra row lies in the clear margin.
        waited_.start();
        auto* check = new QTimer(this);
        check->setInterval(growthCheckInterval);
        connect(check, &QTimer::timeout, this, [this, window, heightBefore, size] {
            const std::optional<int> height = serverHeight(window);
            const bool grown = height && heightBefore && *height != *heightBefore;
            if (!grown && !waited_.hasExpired(growthPatience.count())) {
                return;
            }
            if (panel_) {
                panel_->setFixedSize(size);
            }
            deleteLater();
        });
        check->start();
    }

    QPointer<QWidget> panel_;
    QElapsedTimer waited_;
};

}  // namespace

void X11PanelWindowHints::prepareFloatingPanel(QWidget& panel, Keys keys) {
    const auto display = X11Display::current();
    if (!display) {
        return;
    }
    const bool focus = mode_ == Mode::xwaylandFocusForKeys && keys == Keys::escape;
    panel.setProperty(takesFocusProperty, focus);
    // Flags change before the native window exists: changing them later
    // would make Qt build it anew.
    const bool bypass = mode_ != Mode::x11 && !focus;
    if (panel.windowFlags().testFlag(Qt::X11BypassWindowManagerHint) != bypass) {
        panel.setWindowFlag(Qt::X11BypassWindowManagerHint, bypass);
    }
    if (focus && panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        panel.setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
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

void X11PanelWindowHints::panelShown(QWidget& panel) {
    if (!X11Display::current() || panel.windowHandle() == nullptr) {
        return;
    }
    if (panel.property(takesFocusProperty).toBool()) {
        // The compositor is the window manager: it knows the visual before
        // it draws anything, and a size that changes after mapping only
        // confuses its placement.
        X11WindowActivation::activateWhenMapped(panel);
    } else if (compositorActive()) {
        new CompositorShadowReset(panel);
    }
}

void X11PanelWindowHints::setWindowType(QWidget& panel, WindowType type) {
    const auto display = X11Display::current();
    if (!display) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(panel.winId());
    if (QWindow* handle = panel.windowHandle()) {
        handle->setProperty(qtWindowTypeProperty, qtWindowTypeBit(type));
    }
    // Until the flags change again Qt keeps what it wrote: write the same list
    // now, most specific type first, as Qt would (a frameless window also
    // carries KDE's override type, which keeps KWin from decorating it).
    QList<xcb_atom_t> atoms;
    if (type != WindowType::normal) {
        atoms.append(display->atom(windowTypeAtomName(type)));
    }
    if (panel.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        atoms.append(display->atom("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"));
    }
    atoms.append(display->atom("_NET_WM_WINDOW_TYPE_NORMAL"));
    atoms.removeAll(XCB_ATOM_NONE);
    xcb_connection_t* connection = display->connection();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        display->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.constData());
    xcb_flush(connection);
}

void X11PanelWindowHints::setFrameExtents(QWidget& panel, const std::optional<QMargins>& extents) {
    QList<uint32_t> values;
    // A compositor that manages the panel would fit the glass, not the
    // window, into the panel's fixed size and cut it; it adds no shadow to
    // a clear window either.
    if (extents && !panel.property(takesFocusProperty).toBool()) {
        const qreal ratio = panel.devicePixelRatioF();
        values << devicePixels(extents->left(), ratio) << devicePixels(extents->right(), ratio)
               << devicePixels(extents->top(), ratio) << devicePixels(extents->bottom(), ratio);
    }
    writeCardinals(panel, "_GTK_FRAME_EXTENTS", values);
}

bool X11PanelWindowHints::blurBehindAvailable() const {
    if (!compositorActive()) {
        return false;
    }
    const auto display = X11Display::current();
    if (!display) {
        return false;
    }
    xcb_connection_t* connection = display->connection();
    // Only look the atom up: when nobody made it, nobody offers the blur.
    const QByteArray name(blurBehindRegionAtom);
    xcb_intern_atom_reply_t* atomReply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    const xcb_atom_t atom = atomReply != nullptr ? atomReply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(atomReply);
    if (atom == XCB_ATOM_NONE) {
        return false;
    }
    xcb_list_properties_reply_t* properties = xcb_list_properties_reply(
        connection, xcb_list_properties(connection, display->rootWindow()), nullptr);
    bool announced = false;
    if (properties != nullptr) {
        const xcb_atom_t* atoms = xcb_list_properties_atoms(properties);
        const int count = xcb_list_properties_atoms_length(properties);
        announced = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    std::free(properties);
    return announced;
}

void X11PanelWindowHints::setBlurBehindRegion(QWidget& panel, const QRegion& region) {
    const qreal ratio = panel.devicePixelRatioF();
    QList<uint32_t> values;
    for (const QRect& rect : region) {
        values << devicePixels(rect.x(), ratio) << devicePixels(rect.y(), ratio)
               << devicePixels(rect.width(), ratio) << devicePixels(rect.height(), ratio);
    }
    writeCardinals(panel, blurBehindRegionAtom, values);
}
