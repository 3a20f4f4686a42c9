#pragma once

#include <QColor>
#include <QPalette>

// A light and a dark desktop theme, as far as the glass and its labels read
// them: tests draw in both.
namespace testing_palettes {

inline QPalette lightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Mid, QColor(0xb8, 0xb8, 0xb8));
    return palette;
}

inline QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    palette.setColor(QPalette::Mid, QColor(0x40, 0x40, 0x40));
    return palette;
}

}  // namespace testing_palettes
