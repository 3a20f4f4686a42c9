#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// The program's symbols by name ("display", "trash", ...): one table maps each
// to a freedesktop icon, looked up in the user's theme with Adwaita behind it,
// or to an icon of our own where no theme icon fits. Symbols are drawn in one
// colour; their secondary layers keep their lower opacity.
class SymbolImages {
public:
    // The symbol at the given size in points, for a screen of the given pixel
    // ratio; a null pixmap for a name the table does not know.
    static QPixmap pixmap(const QString& symbol, int size, const QColor& colour,
                          qreal devicePixelRatio);

    // Whether the table knows the symbol.
    static bool contains(const QString& symbol);
};
