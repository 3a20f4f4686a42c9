#pragma once

#include <QColor>
#include <QList>

// The three stroke sizes a mark can have.
enum class MarkupStrokeSize { small, medium, large };

// The colour and stroke size of a mark, remembered per tool.
struct MarkupStyle {
    QColor color;
    MarkupStrokeSize size = MarkupStrokeSize::medium;

    bool operator==(const MarkupStyle&) const = default;

    // The eight colours offered; any other is a custom one.
    static QList<QColor> paletteColors();
    // What a tool starts with before the user chose anything.
    static MarkupStyle defaultStyle();

    // Widths in logical pixels; a mark on a picture of device pixel ratio 2
    // is drawn twice as wide in the picture's own pixels.
    static qreal lineWidth(MarkupStrokeSize size);
    static qreal fontPixelSize(MarkupStrokeSize size);
    static qreal stepDiameter(MarkupStrokeSize size);
    static qreal highlighterWidth(MarkupStrokeSize size);
};
