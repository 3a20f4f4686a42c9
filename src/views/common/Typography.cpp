#include "views/common/Typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <array>

namespace {

// Rounded sans-serif families found on Linux desktops, most wanted first.
constexpr std::array<const char*, 7> roundedCandidates{
    "SF Pro Rounded",   "Nunito",    "Varela Round",          "M PLUS Rounded 1c",
    "Rounded Mplus 1c", "Quicksand", "Arial Rounded MT Bold",
};

}  // namespace

QFont Typography::systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont Typography::roundedFont(int pixelSize, QFont::Weight weight) {
    QFont font = systemFont(pixelSize, weight);
    const QString family = roundedFamily();
    if (!family.isEmpty()) {
        // Glyphs the rounded family lacks (the key symbols) still come from
        // the application font.
        font.setFamilies({family, QApplication::font().family()});
    }
    return font;
}

QString Typography::roundedFamily() {
    // Installed fonts do not change while the program runs.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : roundedCandidates) {
            if (installed.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
                return QString::fromLatin1(candidate);
            }
        }
        return QString();
    }();
    return family;
}
