#pragma once

#include <QColor>
#include <QRectF>

#include "models/markup/MarkupTool.h"

class QPainter;

// The small line drawings on the markup tool bar's buttons, drawn in one
// colour so they follow the theme.
namespace MarkupGlyphs {

void paintTool(QPainter& painter, MarkupTool tool, const QRectF& box, const QColor& colour);
// A curved arrow turning back (undo) or forward (redo).
void paintUndo(QPainter& painter, const QRectF& box, const QColor& colour, bool forward);
// A dot as wide as the stroke size's line, for the size buttons.
void paintStrokeSize(QPainter& painter, const QRectF& box, const QColor& colour, qreal diameter);

}  // namespace MarkupGlyphs
