#pragma once

#include <xcb/xcb.h>

#include <optional>

#include "CaptureRect.h"
#include "RgbImage.h"
#include "ZPixmapConverter.h"

// Reads pixels of the root window from the X server: through a shared memory
// segment when the server offers MIT-SHM (one copy, no socket traffic), else
// with plain GetImage requests in bands. Owns its own connection to $DISPLAY.
// The pointer is never in the image: the server does not draw it into windows.
class XcbScreenGrabber {
public:
    // Throws CaptureFailure when no X server answers.
    XcbScreenGrabber();
    ~XcbScreenGrabber();
    XcbScreenGrabber(const XcbScreenGrabber&) = delete;
    XcbScreenGrabber& operator=(const XcbScreenGrabber&) = delete;

    // The whole root window: every monitor.
    CaptureRect rootRect() const;

    // `area` must lie inside rootRect(). Throws CaptureFailure.
    RgbImage grab(const CaptureRect& area);

private:
    bool sharedMemoryUsable();
    bool grabThroughSharedMemory(const CaptureRect& area, RgbImage& image);
    void grabInBands(const CaptureRect& area, RgbImage& image);

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::optional<ZPixmapConverter> converter_;
};
