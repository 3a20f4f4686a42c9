#include "platform/linux/portal/SelectionMapping.h"

namespace SelectionMapping {

namespace {

// offset * pixels / logical, rounded down or up; exact in integers, so a
// selection on a whole logical pixel of a 1.25 layout never gains a pixel
// from rounding error. `offset` is never negative.
qint64 scaledDown(qint64 offset, qint64 pixels, qint64 logical) {
    return offset * pixels / logical;
}

qint64 scaledUp(qint64 offset, qint64 pixels, qint64 logical) {
    return (offset * pixels + logical - 1) / logical;
}

}  // namespace

QRect pictureRect(const QRect& selection, const QRect& layout, const QSize& pictureSize) {
    if (layout.isEmpty() || pictureSize.isEmpty()) {
        return {};
    }
    const QRect within = selection.intersected(layout);
    if (within.isEmpty()) {
        return {};
    }
    // Offsets from the layout's corner; the far edges are exclusive.
    const qint64 left = qint64(within.left()) - layout.left();
    const qint64 top = qint64(within.top()) - layout.top();
    const qint64 right = left + within.width();
    const qint64 bottom = top + within.height();
    const QPoint topLeft(int(scaledDown(left, pictureSize.width(), layout.width())),
                         int(scaledDown(top, pictureSize.height(), layout.height())));
    const QPoint farCorner(int(scaledUp(right, pictureSize.width(), layout.width())),
                           int(scaledUp(bottom, pictureSize.height(), layout.height())));
    return QRect(topLeft, QSize(farCorner.x() - topLeft.x(), farCorner.y() - topLeft.y()))
        .intersected(QRect(QPoint(0, 0), pictureSize));
}

}  // namespace SelectionMapping
