#include "views/onboarding/OnboardingKeyCap.h"

#include <QEvent>
#include <QPainter>

#include "views/common/Palette.h"
#include "views/common/Typography.h"

namespace {

// Below this a label would no longer be legible; it is then clipped instead.
constexpr int smallestFontPixelSize = 7;

}  // namespace

OnboardingKeyCap::OnboardingKeyCap(const QString& symbol, KeyCapSize size, QWidget* parent)
    // The cap lies on glass the program draws itself, so its own glass can
    // always be translucent; it casts no shadow.
    : QWidget(parent), symbol_(symbol), size_(size), glass_(true) {
    setAccessibleName(symbol);
    setFixedSize(frameSide(size), frameSide(size));
    fitLabel();
}

void OnboardingKeyCap::setScale(qreal scale) {
    scale_ = scale;
    update();
}

int OnboardingKeyCap::frameSide(KeyCapSize size) {
    return size == KeyCapSize::small ? 38 : 48;
}

int OnboardingKeyCap::fontPixelSize(KeyCapSize size) {
    return size == KeyCapSize::small ? 15 : 19;
}

QRectF OnboardingKeyCap::capRect() const {
    const qreal side = frameSide(size_) * scale_;
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

QSize OnboardingKeyCap::sizeHint() const {
    return {frameSide(size_), frameSide(size_)};
}

void OnboardingKeyCap::fitLabel() {
    QFont font = Typography::roundedFont(fontPixelSize(size_), QFont::Medium);
    const int room = frameSide(size_) - 2 * labelInset;
    // The width of text grows about in step with its size: start from the
    // proportional guess, then step down for what rounding missed.
    const int width = QFontMetrics(font).horizontalAdvance(symbol_);
    if (width > room) {
        font.setPixelSize(std::max(smallestFontPixelSize, font.pixelSize() * room / width));
        while (font.pixelSize() > smallestFontPixelSize &&
               QFontMetrics(font).horizontalAdvance(symbol_) > room) {
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    labelFont_ = font;
}

void OnboardingKeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Drawn at full size in a square about the centre, then scaled about it.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale_, scale_);
    const qreal side = frameSide(size_);
    const QRectF cap(-side / 2, -side / 2, side, side);

    const QPainterPath shape = GlassPainter::roundedRect(cap, cornerRadius);
    glass_.paint(painter, shape, palette());
    // The light edge alone vanishes where the cap lies on light glass: a
    // faint outline keeps the key's shape.
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(Palette::isDark(palette()) ? 0.10 : 0.14);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(GlassPainter::roundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius));
    painter.setFont(labelFont_);
    painter.setPen(Palette::text(Palette::TextLevel::primary, palette()));
    painter.drawText(cap, Qt::AlignCenter, symbol_);
}

void OnboardingKeyCap::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitLabel();
        update();
    }
}
