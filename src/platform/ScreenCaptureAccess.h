#pragma once

#include <QString>
#include <functional>

// Whether this program may read the screen's contents.
class ScreenCaptureAccess {
public:
    virtual ~ScreenCaptureAccess() = default;

    virtual bool preflight() const = 0;
    // May ask the user; answers whether access is granted now.
    virtual bool request() = 0;

    // When the user refused access for good, so that asking again shows
    // nothing: what they can do to be asked again. Empty otherwise.
    virtual QString refusalRemedy() const { return {}; }
    // Called from the event loop when the user answers a request after
    // request() has returned. Where answers are never late, it never is.
    virtual void setAnswerHandler(std::function<void()> handler) { (void)handler; }
};
