#pragma once

#include <QWidget>

// The chevron between two workflow steps, in the faintest text colour.
class OnboardingWorkflowArrow : public QWidget {
    Q_OBJECT

public:
    static constexpr int frameWidth = 20;
    static constexpr int symbolSize = 11;

    explicit OnboardingWorkflowArrow(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
