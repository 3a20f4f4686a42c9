#pragma once

#include <QImage>

class MarkupDocument;
class QPainter;
struct MarkupMark;

// Draws marks, in the picture's pixels. The same code paints the window and
// flattens the picture, so what is exported is what was seen.
namespace MarkupRenderer {

// Edge of the blocks a pixelate mark is made of, in logical pixels.
constexpr int pixelateBlockSize = 12;

// Draws all marks in the document's order, highlighter strokes first (under
// the rest) and pixelated regions first of all, cut from `picture`.
// `painter` is set up in picture pixels.
void paintMarks(QPainter& painter, const MarkupDocument& document, const QImage& picture);
// Draws one mark; `stepNumber` is what a step shows.
void paintMark(QPainter& painter, const MarkupMark& mark, qreal pixelRatio, int stepNumber,
               const QImage& picture);
// The region of the picture in blocks of `blockSize` pixels, each the mean of
// its pixels: nothing of the original is left to recover.
QImage pixelated(const QImage& picture, const QRect& region, int blockSize);
// The picture with every mark drawn into it, cut to the crop; it keeps the
// picture's device pixel ratio.
QImage flatten(const QImage& picture, const MarkupDocument& document);

}  // namespace MarkupRenderer
