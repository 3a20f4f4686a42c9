#include "views/common/Palette.h"

#include <array>

namespace {

struct ThemedColour {
    QRgb light;
    QRgb dark;
};

// Indexed by Palette::Colour. The dark variants are lighter and less
// saturated so they keep their contrast on dark glass.
constexpr std::array<ThemedColour, 7> namedColours{{
    {0xff1c71d8, 0xff4a9df0},  // blue
    {0xff26a269, 0xff3ed47f},  // green
    {0xffe01b24, 0xffff5a52},  // red
    {0xffe66100, 0xffffa033},  // orange
    {0xffe5a50a, 0xfff8d33c},  // yellow
    {0xff813d9c, 0xffc37ee5},  // purple
    {0xff1a9fb8, 0xff5fd0e6},  // cyan
}};

// Indexed by Palette::TextLevel.
constexpr std::array<qreal, 4> textOpacities{0.88, 0.58, 0.34, 0.18};

}  // namespace

bool Palette::isDark(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    return text.lightness() > window.lightness();
}

QColor Palette::colour(Colour colour, const QPalette& palette) {
    const ThemedColour& themed = namedColours.at(static_cast<std::size_t>(colour));
    return QColor::fromRgba(isDark(palette) ? themed.dark : themed.light);
}

QColor Palette::text(TextLevel level, const QPalette& palette) {
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(colour.alphaF() * textOpacities.at(static_cast<std::size_t>(level)));
    return colour;
}
