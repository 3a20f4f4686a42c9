#pragma once

#include <QWidget>

// The drifting colour orbs behind the onboarding pages.
class OnboardingBackground : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingBackground(QWidget* parent = nullptr);

    void setAnimating(bool on);
    bool isAnimating() const { return animating_; }

private:
    bool animating_ = false;
};
