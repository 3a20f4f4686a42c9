#include "models/markup/MarkupStyle.h"

namespace {

// Widths for small, medium and large, in logical pixels.
qreal bySize(MarkupStrokeSize size, qreal small, qreal medium, qreal large) {
    switch (size) {
        case MarkupStrokeSize::small:
            return small;
        case MarkupStrokeSize::medium:
            return medium;
        case MarkupStrokeSize::large:
            return large;
    }
    return medium;
}

}  // namespace

QList<QColor> MarkupStyle::paletteColors() {
    // Saturated enough to stand out on the greys and whites of most windows;
    // black and white for marks over photos and dark themes.
    return {
        QColor(0xE5, 0x32, 0x2D),  // red
        QColor(0xFF, 0x8C, 0x1A),  // orange
        QColor(0xFF, 0xD6, 0x0A),  // yellow
        QColor(0x2E, 0xB8, 0x4B),  // green
        QColor(0x1E, 0x78, 0xE6),  // blue
        QColor(0x8E, 0x44, 0xD9),  // purple
        QColor(0x00, 0x00, 0x00),  // black
        QColor(0xFF, 0xFF, 0xFF),  // white
    };
}

MarkupStyle MarkupStyle::defaultStyle() {
    return MarkupStyle{paletteColors().constFirst(), MarkupStrokeSize::medium};
}

qreal MarkupStyle::lineWidth(MarkupStrokeSize size) {
    return bySize(size, 2, 4, 8);
}

qreal MarkupStyle::fontPixelSize(MarkupStrokeSize size) {
    return bySize(size, 16, 24, 36);
}

qreal MarkupStyle::stepDiameter(MarkupStrokeSize size) {
    return bySize(size, 24, 32, 44);
}

qreal MarkupStyle::highlighterWidth(MarkupStrokeSize size) {
    return bySize(size, 12, 20, 32);
}
