/*
 * Holds the zoom and offset that place a picture in a view, and converts points between the two.
 * Changes to the sizes, zoom or pan end in keepInView, which corrects offset_. While fitted_ is
 * set, a new picture or view size also works out the zoom again.
 */
#include "views/markup/MarkupViewport.h"

#include <algorithm>
#include <cmath>

void MarkupViewport::setPictureSize(QSize size) {
    pictureSize_ = size;
    if (fitted_) {
        fit();
    } else {
        keepInView();
    }
}

void MarkupViewport::setView(QSize size, qreal devicePixelRatio) {
    viewSize_ = size;
    // scale() divides by the ratio, so zero and negative values become 1.
    ratio_ = devicePixelRatio > 0 ? devicePixelRatio : 1;
    if (fitted_) {
        fit();
    } else {
        keepInView();
    }
}

qreal MarkupViewport::fitZoom() const {
    if (pictureSize_.isEmpty() || viewSize_.isEmpty()) {
        return 1;
    }
    // A 4000 by 2000 picture in a 1000 by 800 view at ratio 2 gives 0.5 and 0.8, so the zoom is
    // 0.5.
    const qreal across = viewSize_.width() * ratio_ / pictureSize_.width();
    const qreal down = viewSize_.height() * ratio_ / pictureSize_.height();
    return std::clamp(std::min(across, down), smallestZoom, 1.0);
}

qreal MarkupViewport::minimumZoom() const {
    // Lets a picture whose fit lies below 10 % still be zoomed out to it.
    return std::min(fitZoom(), 0.1);
}

void MarkupViewport::fit() {
    zoom_ = fitZoom();
    fitted_ = true;
    keepInView();
}

void MarkupViewport::zoomTo(qreal zoom, QPointF anchor) {
    // Taken before zoom_ changes, because toPicture uses the old scale.
    const QPointF under = toPicture(anchor);
    zoom_ = std::clamp(zoom, minimumZoom(), maximumZoom);
    fitted_ = qFuzzyCompare(zoom_, fitZoom());
    offset_ = anchor - under * scale();
    keepInView();
}

void MarkupViewport::panBy(QPointF delta) {
    offset_ += delta;
    keepInView();
}

QPointF MarkupViewport::toPicture(QPointF viewPoint) const {
    return (viewPoint - offset_) / scale();
}

QPointF MarkupViewport::toView(QPointF picturePoint) const {
    return offset_ + picturePoint * scale();
}

QRectF MarkupViewport::toView(const QRectF& pictureRect) const {
    return {toView(pictureRect.topLeft()), pictureRect.size() * scale()};
}

QRectF MarkupViewport::pictureRect() const {
    return toView(QRectF(QPointF(), pictureSize_));
}

bool MarkupViewport::canPan() const {
    const QSizeF shown = QSizeF(pictureSize_) * scale();
    return shown.width() > viewSize_.width() + 0.5 || shown.height() > viewSize_.height() + 0.5;
}

void MarkupViewport::keepInView() {
    const QSizeF shown = QSizeF(pictureSize_) * scale();
    // A picture smaller than the view is centred; a larger one never leaves a
    // gap at an edge.
    const auto place = [](qreal offset, qreal shownLength, qreal viewLength) {
        if (shownLength <= viewLength) {
            return (viewLength - shownLength) / 2;
        }
        // A length of 1500 in a view of 1000 keeps the offset between -500 and 0.
        return std::clamp(offset, viewLength - shownLength, 0.0);
    };
    offset_.setX(place(offset_.x(), shown.width(), viewSize_.width()));
    offset_.setY(place(offset_.y(), shown.height(), viewSize_.height()));
    // Whole device pixels keep a picture at 100 % crisp.
    offset_ = QPointF(std::round(offset_.x() * ratio_), std::round(offset_.y() * ratio_)) / ratio_;
}
