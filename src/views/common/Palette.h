#pragma once

#include <QColor>
#include <QPalette>

// The program's named colours and text levels, chosen for the light or dark
// theme that a widget's palette shows. Views ask here instead of spelling
// colours out, so the whole program changes appearance together.
class Palette {
public:
    enum class Colour { blue, green, red, orange, yellow, purple, cyan };
    // The window text at falling emphasis.
    enum class TextLevel { primary, secondary, tertiary, quaternary };

    // Whether the palette is a dark theme (light text on a dark window).
    static bool isDark(const QPalette& palette);

    static QColor colour(Colour colour, const QPalette& palette);
    static QColor text(TextLevel level, const QPalette& palette);
};
