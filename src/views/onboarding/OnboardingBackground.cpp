#include "views/onboarding/OnboardingBackground.h"

OnboardingBackground::OnboardingBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OnboardingBackground::setAnimating(bool on) {
    animating_ = on;
}
