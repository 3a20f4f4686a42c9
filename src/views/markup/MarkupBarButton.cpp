/*
 * Paints a flat tool bar button whose plate and content colours follow from its prominent,
 * checked, pressed, hovered and enabled states. A button with a title shows the title; otherwise
 * the Drawing callback paints into a centred box. Hovering is tracked by the enter and leave
 * events, which ask for a repaint.
 */
#include "views/markup/MarkupBarButton.h"

#include <QPainter>

#include "views/common/Palette.h"

namespace {

constexpr int contentSize = 18;
constexpr int titlePadding = 12;
constexpr qreal plateRadius = 7;

}  // namespace

MarkupBarButton::MarkupBarButton(Drawing drawing, QWidget* parent)
    : QAbstractButton(parent), drawing_(std::move(drawing)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

MarkupBarButton::MarkupBarButton(const QString& title, bool prominent, QWidget* parent)
    : QAbstractButton(parent), prominent_(prominent) {
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void MarkupBarButton::setDrawing(Drawing drawing) {
    drawing_ = std::move(drawing);
    update();
}

QSize MarkupBarButton::sizeHint() const {
    if (text().isEmpty()) {
        return {plateSize, plateSize};
    }
    // Measured in the same weight that paintEvent() uses, or the title could be wider than its
    // button. A title 50 wide gives 50 + 24 = 74; one 20 wide gives 44 and is raised to the
    // minimum of 60.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    const int width = QFontMetrics(bold).horizontalAdvance(text()) + titlePadding * 2;
    return {std::max(width, plateSize * 2), plateSize};
}

void MarkupBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool dark = Palette::isDark(colours);
    const QColor accent = Palette::colour(Palette::Colour::blue, colours);
    const QRectF plate = QRectF(rect()).adjusted(1, 1, -1, -1);

    QColor content = Palette::text(Palette::TextLevel::primary, colours);
    QColor fill = Qt::transparent;
    // The first match wins: prominent before checked, checked before pressed or hovered. A checked
    // button therefore keeps its look under the pointer.
    if (prominent_) {
        fill = isDown() ? accent.darker(115) : (hovered_ ? accent.lighter(108) : accent);
        content = Qt::white;
    } else if (isChecked()) {
        fill = accent;
        fill.setAlphaF(dark ? 0.35 : 0.16);
        content = dark ? accent.lighter(130) : accent;
    } else if (isDown() || hovered_) {
        fill = colours.color(QPalette::WindowText);
        fill.setAlphaF(isDown() ? 0.16 : 0.08);
    }
    if (!isEnabled()) {
        content = Palette::text(Palette::TextLevel::tertiary, colours);
        // Halves whatever opacity the state chose, so a checked plate in the dark theme goes from
        // 0.35 to 0.175 and a transparent one stays transparent.
        fill.setAlphaF(fill.alphaF() * 0.5);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, plateRadius, plateRadius);

    if (!text().isEmpty()) {
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        painter.setFont(bold);
        painter.setPen(content);
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // Calling an empty std::function throws, so a button without a drawing shows only its plate.
    // At 30 by 30 the box starts at (30 - 18) / 2 = 6.
    if (drawing_) {
        const QRectF box(QPointF(width() - contentSize, height() - contentSize) / 2,
                         QSizeF(contentSize, contentSize));
        drawing_(painter, box, content);
    }
}

void MarkupBarButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    update();
}

void MarkupBarButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    update();
}
