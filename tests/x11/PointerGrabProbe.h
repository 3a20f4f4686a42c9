#pragma once

#include <xcb/xcb.h>

// Tells a test whether another client holds the pointer grab, as a capture
// selection does while it waits for a click: pointer events sent before the
// grab would go to whatever window is under the pointer instead.
class PointerGrabProbe {
public:
    // Connects to $DISPLAY.
    PointerGrabProbe();
    ~PointerGrabProbe();
    PointerGrabProbe(const PointerGrabProbe&) = delete;
    PointerGrabProbe& operator=(const PointerGrabProbe&) = delete;

    bool connected() const;
    bool heldElsewhere() const;

private:
    xcb_connection_t* connection_;
};
