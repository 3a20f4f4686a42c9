/*
 * Draws a push button as a glass capsule and sizes it to its content. sizeHint() and paintEvent()
 * both add up the title's width, symbolSize() and symbolSpacing, so a change to the measuring in
 * one must be made in the other too. Setters that alter the size ask the layout again as well as
 * repainting. Painting runs from the capsule's fill through hover and press shading to the focus
 * ring, and ends with the content in contentColour().
 */
#include "views/common/GlassButton.h"

#include <QEvent>
#include <QPainter>

#include "views/common/SymbolImages.h"

GlassButton::GlassButton(const QString& title, Style style, std::optional<Palette::Colour> tint,
                         QWidget* parent)
    // The button lies on glass the program draws, so its own glass can always
    // be translucent; it casts no shadow of its own.
    : QAbstractButton(parent), style_(style), tint_(tint), glass_(true) {
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaint on entering and leaving, for the hover shade.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlassButton::setTint(std::optional<Palette::Colour> tint) {
    tint_ = tint;
    // The tint changes colours but not the size, so a repaint is enough here.
    update();
}

void GlassButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

void GlassButton::setPadding(const QMargins& padding) {
    padding_ = padding;
    updateGeometry();
    update();
}

// QFontInfo gives the resolved pixel size even for a font set in points, where QFont::pixelSize()
// would return -1.
int GlassButton::symbolSize() const {
    // The symbol matches the title's size, as a glyph of the same font would.
    return QFontInfo(font()).pixelSize();
}

// Content, padding and bezel added up. A title 40 wide and 16 high with a symbol of 13 and no
// padding gives 40 + 13 + 5 + 20 = 78 by 16 + 10 = 26.
QSize GlassButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!symbol_.isEmpty()) {
        width += symbolSize() + symbolSpacing;
        height = std::max(height, symbolSize());
    }
    const QMargins outside = padding_ + bezelInsets;
    return {width + outside.left() + outside.right(), height + outside.top() + outside.bottom()};
}

QSize GlassButton::minimumSizeHint() const {
    return sizeHint();
}

QColor GlassButton::contentColour() const {
    // The tint already fills the capsule in this style, so the content stays white whatever the
    // tint.
    if (style_ == Style::prominent) {
        return Qt::white;
    }
    return tint_ ? Palette::colour(*tint_, palette())
                 : Palette::text(Palette::TextLevel::primary, palette());
}

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled()) {
        // The opacity stays on the painter for the rest of the method, so capsule, symbol and
        // title fade together.
        painter.setOpacity(0.45);
    }
    // Half a pixel in on each side, so a stroke 1 wide centred on the outline stays inside the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = GlassPainter::capsule(bounds);

    if (style_ == Style::prominent) {
        QColor fill = tint_ ? Palette::colour(*tint_, palette())
                            : Palette::colour(Palette::Colour::blue, palette());
        // Pressed is tested before hovered because the pointer is normally still over a button
        // that is held down.
        if (isDown()) {
            fill = fill.darker(115);
        } else if (underMouse()) {
            fill = fill.lighter(108);
        }
        painter.fillPath(shape, fill);
        // The same light edge as glass, so the filled capsule reads as glass too.
        painter.strokePath(shape, QPen(QColor::fromRgbF(1, 1, 1, 0.25), 1.0));
    } else {
        glass_.paint(painter, shape, palette());
        if (tint_) {
            QColor wash = Palette::colour(*tint_, palette());
            wash.setAlphaF(0.12);
            painter.fillPath(shape, wash);
        }
        if (isDown() || underMouse()) {
            QColor shade = palette().color(QPalette::WindowText);
            shade.setAlphaF(isDown() ? 0.12 : 0.05);
            painter.fillPath(shape, shade);
        }
    }
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.strokePath(GlassPainter::capsule(bounds.adjusted(1, 1, -1, -1)), QPen(ring, 1.5));
    }

    // Symbol and title as one centred group.
    const QColor colour = contentColour();
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text());
    const int symbolSide = symbol_.isEmpty() ? 0 : symbolSize();
    const int groupWidth = textWidth + (symbolSide ? symbolSide + symbolSpacing : 0);
    // With the sizes from the sizeHint() example, (78 - 58) / 2 = 10: the symbol starts at 10 and
    // the title at 10 + 13 + 5 = 28.
    qreal left = (width() - groupWidth) / 2.0;
    if (symbolSide) {
        const QPixmap pixmap = SymbolImages::pixmap(symbol_, symbolSide, colour,
                                                    painter.device()->devicePixelRatioF());
        painter.drawPixmap(QPointF(left, (height() - symbolSide) / 2.0), pixmap);
        left += symbolSide + symbolSpacing;
    }
    painter.setPen(colour);
    painter.drawText(QRectF(left, 0, textWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void GlassButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // sizeHint() measures with the font, so a new font makes the size the layout holds out of
        // date.
        updateGeometry();
    }
}
