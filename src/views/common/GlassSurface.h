#pragma once

#include <QPainterPath>

// A panel's content that draws glass shapes, and their shadows, on a clear
// background. The panel tells the compositor from it where the glass lies
// (for a blur behind it) and how wide the clear margins around it are.
class GlassSurface {
public:
    virtual ~GlassSurface() = default;

    // The glass shapes in the view's own coordinates.
    virtual QPainterPath glassShape() const = 0;
};
