#pragma once

#include <QWidget>

class OnboardingGlow;

// The first onboarding page: the program's icon on a blue glow, a greeting,
// and the three things the program promises.
class WelcomePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int glowDiameter = 140;
    static constexpr int iconSide = 88;

    explicit WelcomePage(QWidget* parent = nullptr);

    OnboardingGlow* icon() const { return icon_; }

private:
    OnboardingGlow* icon_;
};
