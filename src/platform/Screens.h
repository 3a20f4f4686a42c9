#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

// Screen geometry in Qt's global coordinates (origin top-left, y downwards).
struct ScreenGeometry {
    QRect frame;         // the whole screen
    QRect visibleFrame;  // the work area: without panels and docks
    friend bool operator==(const ScreenGeometry&, const ScreenGeometry&) = default;
};

// The screens and the pointer.
class Screens {
public:
    virtual ~Screens() = default;

    // The screen under the pointer, else the primary screen; nothing without screens.
    virtual std::optional<ScreenGeometry> mainScreen() const = 0;
    virtual QList<ScreenGeometry> screens() const = 0;
    virtual QPoint pointerLocation() const = 0;
    // Each screen in the coordinates of an area the capture tool selects or
    // is given: Qt's, unless the screens' pixels are not Qt's own.
    virtual QList<QRect> areaCaptureFrames() const {
        QList<QRect> frames;
        for (const ScreenGeometry& screen : screens()) {
            frames.append(screen.frame);
        }
        return frames;
    }
};
