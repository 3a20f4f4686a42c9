#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

#include "models/markup/MarkupMark.h"

// The marks over one picture, in the order they are drawn (the last on top),
// and the crop. The picture itself is never changed: marks stay objects until
// the picture is flattened for copying or saving.
class MarkupDocument {
public:
    // `pixelRatio` is the picture's device pixel ratio: it scales stroke
    // widths, text and badges.
    explicit MarkupDocument(QSize pictureSize = QSize(), qreal pixelRatio = 1);

    bool operator==(const MarkupDocument&) const = default;

    QSize pictureSize() const { return pictureSize_; }
    qreal pixelRatio() const { return pixelRatio_; }

    const QList<MarkupMark>& marks() const { return marks_; }
    // Adds the mark on top and gives it a new id, which is returned.
    quint64 add(MarkupMark mark);
    // Replaces the mark with the same id (moved, resized, recoloured, its
    // text edited); false when there is none.
    bool replace(const MarkupMark& mark);
    bool remove(quint64 id);
    const MarkupMark* find(quint64 id) const;
    // The topmost mark drawn at the point, within `tolerance` pixels of a
    // stroke; nothing when none is.
    std::optional<quint64> markAt(QPointF point, qreal tolerance) const;
    // The bounds of a mark as drawn, stroke, head, text and badge included.
    QRectF boundsOf(const MarkupMark& mark) const;

    // Steps are numbered in the order they were placed, from the start; a
    // removed step renumbers those after it.
    int stepStart() const { return stepStart_; }
    void setStepStart(int start);
    // The number on a step mark; 0 for other marks.
    int stepNumber(quint64 id) const;
    // The number the next step placed will show.
    int nextStepNumber() const;

    // The part of the picture kept; nothing keeps all of it.
    std::optional<QRect> crop() const { return crop_; }
    // Sets the crop, clipped to the picture; an empty one clears it.
    void setCrop(std::optional<QRect> crop);
    // The crop or the whole picture.
    QRect outputRect() const;

private:
    QSize pictureSize_;
    qreal pixelRatio_ = 1;
    QList<MarkupMark> marks_;
    quint64 nextId_ = 1;
    int stepStart_ = 1;
    std::optional<QRect> crop_;
};
