#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The row of page dots under the onboarding pages: the current page's dot is
// larger and solid, the others faint. Changes ease out over 0.2 s.
class OnboardingPageDots : public QWidget {
    Q_OBJECT

public:
    OnboardingPageDots(int count, QWidget* parent = nullptr);

    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    // The dot's diameter and opacity as drawn now (mid-change they move).
    qreal dotDiameter(int index) const;
    qreal dotOpacity(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // How far the dot is the current one: 1 for the current, 0 for the others.
    qreal emphasis(int index) const;

    int count_;
    int current_ = 0;
    int previous_ = 0;
    QVariantAnimation change_;
};
