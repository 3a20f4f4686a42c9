// Another program that owns Super+Shift+S: grabs it on the root window (with
// and without Caps Lock and Num Lock), prints "held" once the server has
// agreed, and keeps it until it is killed.
#include <X11/keysym.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "hotkey-holder: cannot connect to the X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, XK_s);
    if (keycodes == nullptr || keycodes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "hotkey-holder: no key produces s\n");
        return 1;
    }
    const uint16_t base = XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT;
    const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (const uint16_t lock : locks) {
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, root, base | lock, keycodes[0],
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error != nullptr) {
            std::fprintf(stderr, "hotkey-holder: grab refused (error %d)\n", error->error_code);
            return 1;
        }
    }
    std::free(keycodes);
    std::printf("held\n");
    std::fflush(stdout);
    // Keep the connection, and with it the grab, until killed.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        std::free(event);
    }
    return 0;
}
