#pragma once

#include <QIcon>
#include <QPalette>

// The tray icon: our monochrome mark, drawn in the theme's text colour with a
// faint rim of the opposite colour, so it reads on light and dark panels alike
// (a tray does not tell us the colour of the panel behind it).
class MenuBarIcon {
public:
    // The edge of the mark, in points, as trays show it.
    static constexpr int size = 18;

    // A null icon when the artwork is missing.
    static QIcon icon(const QPalette& palette);
    // The mark at one pixel size.
    static QPixmap pixmap(const QPalette& palette, int edge);
};
