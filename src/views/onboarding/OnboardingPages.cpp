#include "views/onboarding/OnboardingPages.h"

#include <QLabel>

QWidget* makeOnboardingPage(int index, const OnboardingPageContext&, QWidget* parent) {
    if (index < 0 || index > 7) {
        return new QWidget(parent);
    }
    auto* page = new QLabel(QString::number(index), parent);
    page->setAlignment(Qt::AlignCenter);
    return page;
}
