/*
 * Paints a symbol and title centred as one group, with a capsule outline on top while the button
 * is selected. Selection is a flag set from outside; a click does not change it here. The label
 * and the outline each save and restore the painter, so the fading of one and the blending of the
 * other stay apart.
 */
#include "views/capture/ToolbarModeButton.h"

#include <QPainter>

#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"

namespace {

constexpr int fontPixelSize = 14;
constexpr int symbolSize = 16;
constexpr int symbolSpacing = 6;
// A plain button shows that it is held down by fading its label.
constexpr qreal pressedOpacity = 0.55;

}  // namespace

ToolbarModeButton::ToolbarModeButton(const QString& title, const QString& systemImage,
                                     QWidget* parent)
    : QAbstractButton(parent), systemImage_(systemImage) {
    setText(title);
    setAccessibleName(title);
    // The toolbar never takes the keyboard from the application in use.
    setFocusPolicy(Qt::NoFocus);

    QFont titleFont = font();
    titleFont.setPixelSize(fontPixelSize);
    titleFont.setWeight(QFont::Medium);
    setFont(titleFont);
}

void ToolbarModeButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// A title 42 pixels wide asks for 16 + 6 + 42 = 64. The hint covers the label alone, with no room
// for the capsule around it.
QSize ToolbarModeButton::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {symbolSize + symbolSpacing + textWidth, std::max(symbolSize, fontMetrics().height())};
}

bool ToolbarModeButton::hitButton(const QPoint& position) const {
    // Half a pixel is added to test the pixel's centre; clicks in the corners outside the capsule
    // miss.
    return GlassPainter::capsule(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void ToolbarModeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLabel(painter);
    if (selected_) {
        paintSelectionMark(painter);
    }
}

void ToolbarModeButton::paintLabel(QPainter& painter) {
    painter.save();
    if (isDown()) {
        painter.setOpacity(pressedOpacity);
    }
    const QColor colour = Palette::text(Palette::TextLevel::primary, palette());
    // Looked up at each paint, so the symbol follows the current palette and pixel ratio and
    // matches the title's colour.
    const QPixmap symbol =
        SymbolImages::pixmap(systemImage_, symbolSize, colour, devicePixelRatioF());

    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text());
    const int labelWidth = symbolSize + symbolSpacing + textWidth;
    // In a 118 pixel wide button with a 42 pixel title, the symbol starts at 27 and the title at
    // 49. The symbol's room is a constant, so a null pixmap would not shift the title.
    const int left = (width() - labelWidth) / 2;

    painter.drawPixmap(QPoint(left, (height() - symbolSize) / 2), symbol);
    painter.setPen(colour);
    painter.drawText(QRect(left + symbolSize + symbolSpacing, 0, textWidth, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    painter.restore();
}

void ToolbarModeButton::paintSelectionMark(QPainter& painter) {
    painter.save();
    // Plus-lighter: the outline brightens whatever glass lies below it.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    // A pen straddles its path, so moving the path in by 1.2 / 2 = 0.6 keeps the whole line inside
    // the widget.
    const qreal inset = selectionLineWidth / 2;
    const QRectF outline = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, selectionOpacity), selectionLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(GlassPainter::capsule(outline));
    painter.restore();
}
