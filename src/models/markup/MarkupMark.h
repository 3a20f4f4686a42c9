#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "models/markup/MarkupStyle.h"
#include "models/markup/MarkupTool.h"

// One mark over the picture, in the picture's own pixels.
//  - arrow, line: two points, from the tail to the head;
//  - rectangle, ellipse, pixelate: two opposite corners;
//  - pen, highlighter: the points of the stroke, in order;
//  - text: one point, the top-left of the text;
//  - step: one point, the badge's centre.
struct MarkupMark {
    // Given by the document; 0 until it is added.
    quint64 id = 0;
    MarkupTool kind = MarkupTool::arrow;
    QList<QPointF> points;
    MarkupStyle style;
    // What a text mark says; may hold line breaks.
    QString text;

    bool operator==(const MarkupMark&) const = default;

    // The mark moved by `offset`.
    MarkupMark translated(QPointF offset) const;
    // The mark with its points mapped from the rectangle `from` onto `to`
    // (resizing by a handle of its bounds). Text and steps only move.
    MarkupMark mappedBetween(const QRectF& from, const QRectF& to) const;
};
