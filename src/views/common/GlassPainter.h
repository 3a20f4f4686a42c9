#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPalette>
#include <QPointF>
#include <QRegion>

class QPainter;
class QWidget;

// A soft shadow cast by a glass shape. The blur radius reaches as far as a CSS
// box-shadow blur of the same radius (a Gaussian of half that deviation).
struct GlassShadow {
    QColor colour;
    qreal blurRadius = 0;
    QPointF offset;
};

// Draws the program's glass: a translucent fill with a light edge and soft
// shadows outside the shape. Without a compositor the window cannot show
// through, so the glass is drawn opaque, without shadows, and the caller clips
// the window to windowRegion(). Keeps the last shadow image, which is costly.
class GlassPainter {
public:
    explicit GlassPainter(bool translucent, QList<GlassShadow> shadows = {});

    bool translucent() const { return translucent_; }

    void paint(QPainter& painter, const QPainterPath& shape, const QPalette& palette);
    // Only the shadows, outside the shape, for shapes that draw their own
    // content (a thumbnail); the caller decides whether shadows can show.
    void paintShadows(QPainter& painter, const QPainterPath& shape);

    // The two shadows of a glass bar floating above the desktop (the capture
    // toolbar, the preview card's actions): a wide soft one that lifts it, and
    // a tight one that sets its edge.
    static QList<GlassShadow> floatingBarShadows();

    static QPainterPath capsule(const QRectF& rect);
    static QPainterPath roundedRect(const QRectF& rect, qreal radius);
    // The pixels inside a shape, for clipping a window to it.
    static QRegion windowRegion(const QPainterPath& shape);
    // Clips the view's window to a shape given in the view's coordinates.
    static void clipWindowTo(QWidget& view, const QPainterPath& shape);

    // How much of the glass fill covers what lies behind it, by theme.
    static constexpr qreal glassOpacityLight = 0.68;
    static constexpr qreal glassOpacityDark = 0.70;

    // The glass fill of the palette's theme, translucent or made opaque.
    static QColor fillColour(const QPalette& palette, bool translucent);

private:
    QImage renderShadows(const QPainterPath& shape, qreal devicePixelRatio, QPointF& origin) const;

    bool translucent_;
    QList<GlassShadow> shadows_;

    QPainterPath cachedShape_;
    qreal cachedPixelRatio_ = 0;
    QImage cachedShadows_;
    QPointF cachedOrigin_;
};
