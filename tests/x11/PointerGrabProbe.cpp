#include "PointerGrabProbe.h"

#include <cstdint>
#include <cstdlib>

PointerGrabProbe::PointerGrabProbe() : connection_(xcb_connect(nullptr, nullptr)) {}

PointerGrabProbe::~PointerGrabProbe() {
    xcb_disconnect(connection_);
}

bool PointerGrabProbe::connected() const {
    return !xcb_connection_has_error(connection_);
}

// The server answers "already grabbed" to our own grab request while another
// client holds the pointer. A grab we do get is let go at once; a selection
// that meets it in that moment tries its own grab again.
bool PointerGrabProbe::heldElsewhere() const {
    if (!connected()) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    auto* reply = xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    if (!reply) {
        return false;
    }
    const std::uint8_t status = reply->status;
    std::free(reply);
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    return status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}
