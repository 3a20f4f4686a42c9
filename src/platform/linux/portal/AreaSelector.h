#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <optional>

// Lets the user pick an area of a still picture of all screens.
class AreaSelector {
public:
    // The area in the layout's logical coordinates, or nothing when the user
    // gave up.
    using Answer = std::function<void(std::optional<QRect> logicalRect)>;

    virtual ~AreaSelector() = default;

    // Shows `picture`, which covers `layout` (the bounding box of all screens
    // in logical coordinates), for the user to pick an area of. The answer
    // comes once, from the event loop, never from inside the selector's own
    // event handling, so it may destroy the selector. Destroying the selector
    // closes it without an answer.
    virtual void select(const QImage& picture, const QRect& layout, Answer answer) = 0;
};
