#pragma once

#include <QWidget>

#include "views/common/Palette.h"

class OnboardingGlassCircle;
class TextLine;

// One promise of the welcome page: a coloured symbol on a tinted glass circle
// and a line of text beside it, left-aligned in the feature list.
class OnboardingFeatureRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 14;
    static constexpr int circleDiameter = 30;
    static constexpr int symbolSize = 13;
    static constexpr qreal tintOpacity = 0.15;
    static constexpr int textPixelSize = 14;

    OnboardingFeatureRow(const QString& icon, Palette::Colour colour, const QString& text,
                         QWidget* parent = nullptr);

    OnboardingGlassCircle* icon() const { return icon_; }
    TextLine* text() const { return text_; }

private:
    OnboardingGlassCircle* icon_;
    TextLine* text_;
};
