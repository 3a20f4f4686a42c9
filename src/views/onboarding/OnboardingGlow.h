#pragma once

#include <QIcon>
#include <QWidget>
#include <optional>

#include "views/common/Palette.h"

// A mark on a soft round glow: a circle filled from a colour in the middle to
// clear at its edge, with a symbol or an image centred on it, optionally with
// a shadow of its own. The welcome page shows the program's icon this way,
// the ready page its success mark, the permission pages their icons.
class OnboardingGlow : public QWidget {
    Q_OBJECT

public:
    // A shadow under the mark; no colour means black.
    struct Shadow {
        std::optional<Palette::Colour> colour;
        qreal opacity = 0;
        qreal blurRadius = 0;
        QPointF offset;
    };

    explicit OnboardingGlow(int diameter, QWidget* parent = nullptr);

    // The glow: its colour at the centre at the given opacity, fading to clear
    // at the circle's edge, softened by blurRadius.
    void setGlow(Palette::Colour colour, qreal centreOpacity, qreal blurRadius = 0);
    // A symbol from the program's table as the mark.
    void setSymbol(const QString& symbol, int size, Palette::Colour colour);
    // An image as the mark, side × side, its corners rounded.
    void setImage(const QIcon& image, int side, qreal cornerRadius);
    void setShadow(std::optional<Shadow> shadow);

    Palette::Colour glowColour() const { return glowColour_; }
    qreal glowOpacity() const { return glowOpacity_; }
    QString symbol() const { return symbol_; }
    Palette::Colour symbolColour() const { return symbolColour_; }
    int markSide() const { return markSide_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGlow(QPainter& painter) const;
    QPixmap markPixmap(qreal ratio) const;
    void paintMarkShadow(QPainter& painter, const QPixmap& mark, const QRectF& at) const;

    int diameter_;
    Palette::Colour glowColour_ = Palette::Colour::blue;
    qreal glowOpacity_ = 0;
    qreal glowBlur_ = 0;
    QString symbol_;
    Palette::Colour symbolColour_ = Palette::Colour::blue;
    QIcon image_;
    int markSide_ = 0;
    qreal cornerRadius_ = 0;
    std::optional<Shadow> shadow_;
};
