/*
 * Builds a vertical column whose content floats between two equal stretches. Both public methods
 * end in insertRow, which puts new rows just before the lower stretch.
 */
#include "views/onboarding/OnboardingPageLayout.h"

#include <QWidget>

OnboardingPageLayout::OnboardingPageLayout(QWidget* page) : QVBoxLayout(page) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    addStretch(1);
    addStretch(1);
}

void OnboardingPageLayout::addRow(QWidget* row, int spaceBelow) {
    insertRow(row, spaceBelow, Qt::AlignHCenter);
}

void OnboardingPageLayout::addPaddedRow(QWidget* row, int horizontalPadding, int spaceBelow) {
    auto* band = new QWidget(parentWidget());
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    layout->setSpacing(0);
    layout->addWidget(row);
    // No alignment, so the band fills the page's width and the padding counts from its edges.
    insertRow(band, spaceBelow, {});
}

void OnboardingPageLayout::insertRow(QWidget* row, int spaceBelow, Qt::Alignment alignment) {
    // Rows and their spaces go between the two flexible spaces.
    int at = count() - 1;
    // With only the stretches the count is 2 and the first row goes in at 1; with a space after it
    // the next goes in at 3.
    insertWidget(at++, row, 0, alignment);
    if (spaceBelow > 0) {
        insertSpacing(at, spaceBelow);
    }
}
