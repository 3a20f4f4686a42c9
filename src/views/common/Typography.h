#pragma once

#include <QFont>
#include <QString>

// The program's fonts: the application font at a size and weight, and its
// rounded variant. Sizes are in device-independent pixels, the unit every
// view measures in.
class Typography {
public:
    static QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
    // A rounded family where one is installed, else the application font.
    static QFont roundedFont(int pixelSize, QFont::Weight weight = QFont::Normal);
    // The rounded family in use, empty when none is installed.
    static QString roundedFamily();
};
