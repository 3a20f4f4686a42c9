#pragma once

#include <QWidget>

#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"

// A symbol on a small circle of glass washed with the symbol's colour, as the
// feature rows and the workflow steps show their icons.
class OnboardingGlassCircle : public QWidget {
    Q_OBJECT

public:
    OnboardingGlassCircle(const QString& symbol, int symbolSize, int diameter,
                          Palette::Colour colour, qreal tintOpacity, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    Palette::Colour colour() const { return colour_; }
    int symbolSize() const { return symbolSize_; }
    qreal tintOpacity() const { return tintOpacity_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int symbolSize_;
    int diameter_;
    Palette::Colour colour_;
    qreal tintOpacity_;
    GlassPainter glass_;
};
