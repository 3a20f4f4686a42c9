#pragma once

#include <QVBoxLayout>

// The column every onboarding page is built on: rows stacked top to bottom
// with no spacing of their own, each followed by the space the page asks for,
// and a flexible space above the first and below the last row, so the
// content sits in the vertical middle of the page area.
class OnboardingPageLayout : public QVBoxLayout {
    Q_OBJECT

public:
    explicit OnboardingPageLayout(QWidget* page);

    // Adds a row below the others with spaceBelow points of space after it.
    // A row is centred at its own width, or given the page's whole width
    // less horizontalPadding on either side when one is given.
    void addRow(QWidget* row, int spaceBelow = 0);
    void addPaddedRow(QWidget* row, int horizontalPadding, int spaceBelow = 0);

private:
    void insertRow(QWidget* row, int spaceBelow, Qt::Alignment alignment);
};
