#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

// Where the picture lies in the canvas at a zoom and a pan. The zoom counts
// screen device pixels per picture pixel, so at 100 % each picture pixel is
// one device pixel, whatever the screen's device pixel ratio.
class MarkupViewport {
public:
    static constexpr qreal maximumZoom = 16;
    static constexpr qreal smallestZoom = 0.05;

    void setPictureSize(QSize size);
    // The view's size in logical pixels and the screen's device pixel ratio;
    // a fitted view stays fitted.
    void setView(QSize size, qreal devicePixelRatio);

    qreal zoom() const { return zoom_; }
    qreal devicePixelRatio() const { return ratio_; }
    bool isFitted() const { return fitted_; }
    // The zoom that shows the whole picture, never above 100 %.
    qreal fitZoom() const;
    void fit();
    // Zooms so the picture point under `anchor` (view coordinates) stays there.
    void zoomTo(qreal zoom, QPointF anchor);
    // Moves the picture by `delta` view pixels, as far as it can go.
    void panBy(QPointF delta);

    QPointF toPicture(QPointF viewPoint) const;
    QPointF toView(QPointF picturePoint) const;
    QRectF toView(const QRectF& pictureRect) const;
    QRectF pictureRect() const;
    // View pixels per picture pixel.
    qreal scale() const { return zoom_ / ratio_; }
    // Whether some of the picture lies beyond the view and can be panned to.
    bool canPan() const;

private:
    qreal minimumZoom() const;
    void keepInView();

    QSize pictureSize_;
    QSize viewSize_;
    qreal ratio_ = 1;
    qreal zoom_ = 1;
    // The picture's top-left in view coordinates.
    QPointF offset_;
    bool fitted_ = true;
};
