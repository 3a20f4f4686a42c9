#pragma once

// Whether this program may read the screen's contents.
class ScreenCaptureAccess {
public:
    virtual ~ScreenCaptureAccess() = default;

    virtual bool preflight() const = 0;
    // May ask the user; answers whether access is granted now.
    virtual bool request() = 0;
};
