#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <optional>

#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"

// A push button drawn as a capsule of glass, with an optional symbol before
// its title. Plain glass shows the title in the text colour, or in the tint
// where one is given; prominent glass is filled with the tint and shows a
// white title, for the one action a view most wants taken.
class GlassButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Style { glass, prominent };

    // Room the capsule itself keeps around the content, on top of the padding.
    static constexpr QMargins bezelInsets{10, 5, 10, 5};
    static constexpr int symbolSpacing = 5;

    GlassButton(const QString& title, Style style, std::optional<Palette::Colour> tint = {},
                QWidget* parent = nullptr);

    Style style() const { return style_; }
    std::optional<Palette::Colour> tint() const { return tint_; }
    void setTint(std::optional<Palette::Colour> tint);
    // A symbol from the program's table, drawn before the title; empty for none.
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    // Extra space between the content and the capsule's bezel.
    QMargins padding() const { return padding_; }
    void setPadding(const QMargins& padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int symbolSize() const;
    QColor contentColour() const;

    Style style_;
    std::optional<Palette::Colour> tint_;
    QString symbol_;
    QMargins padding_;
    GlassPainter glass_;
};
