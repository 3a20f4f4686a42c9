/*
 * Asks Qt for its screens and the pointer afresh on each call and keeps nothing, so results follow
 * screens as they come and go.
 */
#include "platform/linux/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

ScreenGeometry geometryOf(const QScreen& screen) {
    return ScreenGeometry{screen.geometry(), screen.availableGeometry()};
}

}  // namespace

std::optional<ScreenGeometry> QtScreens::mainScreen() const {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // The pointer can lie in a gap between screens of unequal size; the primary screen stands in
    // then.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return std::nullopt;
    }
    return geometryOf(*screen);
}

QList<ScreenGeometry> QtScreens::screens() const {
    QList<ScreenGeometry> result;
    const auto all = QGuiApplication::screens();
    for (const QScreen* screen : all) {
        result.append(geometryOf(*screen));
    }
    return result;
}

QPoint QtScreens::pointerLocation() const {
    return QCursor::pos();
}

QList<QRect> QtScreens::areaCaptureFrames() const {
    QList<QRect> frames;
    const auto all = QGuiApplication::screens();
    for (const QScreen* screen : all) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect frame = screen->geometry();
        // A size of 1280x720 at ratio 1.5 becomes 1920x1080; fractions round to the nearest whole
        // pixel.
        frames.append(QRect((QPointF(frame.topLeft()) * ratio).toPoint(),
                            (QSizeF(frame.size()) * ratio).toSize()));
    }
    return frames;
}
