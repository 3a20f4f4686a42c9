/*
 * Gets a widget's window activated through an exchange of X events. activateWhenMapped hangs a
 * native event filter on the application; the window's MapNotify makes it touch a property, and
 * the PropertyNotify that answers supplies the timestamp for the _NET_ACTIVE_WINDOW message sent
 * to the root window. step_ keeps that order, so an event that arrives outside its step is
 * ignored.
 */
#include "platform/linux/X11WindowActivation.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include "platform/linux/X11Display.h"

namespace {

constexpr char timePropertyName[] = "_CLIPWREN_SERVER_TIME";
// _NET_ACTIVE_WINDOW's source indication for a request from an application.
constexpr uint32_t sourceApplication = 1;

}  // namespace

void X11WindowActivation::activateWhenMapped(QWidget& widget) {
    const auto display = X11Display::current();
    if (!display) {
        return;
    }
    const xcb_atom_t timeProperty = display->atom(timePropertyName);
    const xcb_atom_t activeWindow = display->atom("_NET_ACTIVE_WINDOW");
    if (timeProperty == XCB_ATOM_NONE || activeWindow == XCB_ATOM_NONE) {
        return;
    }
    // The widget is the QObject parent, so the object goes with it if the map or the time never
    // arrives.
    auto* activation = new X11WindowActivation(widget, display->connection(), display->rootWindow(),
                                               static_cast<xcb_window_t>(widget.winId()),
                                               timeProperty, activeWindow);
    // Mapped already (shown before, or no window manager in between): the
    // MapNotify has gone by.
    if (widget.windowHandle() != nullptr && widget.windowHandle()->isExposed()) {
        // This moves the step past waitingForMap, so a MapNotify that still turns up does not ask
        // a second time.
        activation->askServerTime();
    }
}

X11WindowActivation::X11WindowActivation(QWidget& widget, xcb_connection_t* connection,
                                         xcb_window_t root, xcb_window_t window,
                                         xcb_atom_t timeProperty, xcb_atom_t activeWindow)
    : QObject(&widget),
      connection_(connection),
      root_(root),
      window_(window),
      timeProperty_(timeProperty),
      activeWindow_(activeWindow) {
    // The filter sees the native events of the whole application, hence the window comparisons
    // below.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowActivation::~X11WindowActivation() {
    // A widget may outlive the application object, and then there is no filter list left to leave.
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11WindowActivation::nativeEventFilter(const QByteArray& eventType, void* message,
                                            qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events that came through SendEvent: 0x93 and 0x13 (19) both count as
    // MapNotify.
    switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->window == window_ && step_ == Step::waitingForMap) {
                askServerTime();
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // Deleting the property in sendActivation raises another PropertyNotify for the same
            // atom, possibly before deleteLater takes effect; by then the step is sent, so no
            // second request follows.
            if (step_ == Step::waitingForTime && property->window == window_ &&
                property->atom == timeProperty_) {
                sendActivation(property->time);
                // Not from inside the event filter list Qt is walking.
                deleteLater();
            }
            break;
        }
        default:
            break;
    }
    return false;
}

void X11WindowActivation::askServerTime() {
    step_ = Step::waitingForTime;
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, timeProperty_, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection_);
}

void X11WindowActivation::sendActivation(xcb_timestamp_t time) {
    step_ = Step::sent;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window_;
    request.type = activeWindow_;
    request.data.data32[0] = sourceApplication;
    request.data.data32[1] = time;
    // The window that has the focus now is not ours to know.
    request.data.data32[2] = XCB_WINDOW_NONE;
    // A window manager selects these substructure events on the root window, which is how the
    // message reaches it rather than the window it names.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_delete_property(connection_, window_, timeProperty_);
    xcb_flush(connection_);
}
