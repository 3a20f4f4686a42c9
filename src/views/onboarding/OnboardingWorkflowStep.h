#pragma once

#include <QWidget>

class OnboardingGlassCircle;
class TextLine;

// One step of the clipboard workflow (capture, clipboard, paste): a blue
// symbol on a glass circle with its name below. Steps take all the width
// they are offered, so the steps of a row share it equally.
class OnboardingWorkflowStep : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int circleDiameter = 42;
    static constexpr int symbolSize = 16;
    static constexpr qreal tintOpacity = 0.10;
    static constexpr int labelPixelSize = 11;

    OnboardingWorkflowStep(const QString& label, const QString& icon, QWidget* parent = nullptr);

    OnboardingGlassCircle* icon() const { return icon_; }
    TextLine* label() const { return label_; }

private:
    OnboardingGlassCircle* icon_;
    TextLine* label_;
};
