/*
 * Renders the SVG artwork into tray pixmaps that carry their own contrasting rim. pixmap() has
 * tintedMark() draw the mark twice, in the rim colour and in the ink colour, then stacks shifted
 * rim copies under a single ink copy. icon() repeats this for a range of sizes, so the colours are
 * fixed for the palette passed in and a theme change needs a new icon.
 */
#include "views/common/MenuBarIcon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>

#include "views/common/Palette.h"

namespace {

const QString artwork = QStringLiteral(":/clipwren/MenuBarIcon.svg");

// The artwork's shapes as coverage, in one colour.
QImage tintedMark(QSvgRenderer& renderer, int edge, int inset, const QColor& colour) {
    QImage mark(edge, edge, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    renderer.render(&painter, QRectF(inset, inset, edge - 2 * inset, edge - 2 * inset));
    // SourceIn keeps the coverage already drawn and replaces its colour; the colour's own alpha
    // scales it, which is how the rim stays faint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(mark.rect(), colour);
    return mark;
}

}  // namespace

QPixmap MenuBarIcon::pixmap(const QPalette& palette, int edge) {
    QSvgRenderer renderer(artwork);
    if (!renderer.isValid() || edge <= 0) {
        return {};
    }
    const bool dark = Palette::isDark(palette);
    const QColor ink = dark ? QColor(Qt::white) : QColor(0x1e, 0x1e, 0x1e);
    QColor rim = dark ? QColor(Qt::black) : QColor(Qt::white);
    rim.setAlphaF(0.45);

    // One pixel of room on each side for the rim.
    const int inset = qMax(1, edge / 18);
    // The inset is 1 at edge 16, 2 at 36 and 3 at 64. It must be at least 1, or the copies shifted
    // by one pixel below would be cut off.
    const QImage rimMark = tintedMark(renderer, edge, inset, rim);
    QImage result(edge, edge, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    constexpr std::array<QPoint, 4> rimOffsets{QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1),
                                               QPoint(0, 1)};
    for (const QPoint offset : rimOffsets) {
        painter.drawImage(offset, rimMark);
    }
    painter.drawImage(0, 0, tintedMark(renderer, edge, inset, ink));
    painter.end();
    return QPixmap::fromImage(result);
}

QIcon MenuBarIcon::icon(const QPalette& palette) {
    if (!QFile::exists(artwork)) {
        return {};
    }
    QIcon result;
    // Trays ask for the size of their panel; these cover the usual heights and
    // their doubles.
    for (const int edge : {16, 18, 22, 24, 32, 36, 44, 48, 64}) {
        result.addPixmap(pixmap(palette, edge));
    }
    return result;
}
