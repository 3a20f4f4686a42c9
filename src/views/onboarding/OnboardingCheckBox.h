#pragma once

#include <QAbstractButton>

// A check box without any button chrome: a ticked or empty box symbol and a
// line of text beside it. Checkable; the owner decides what a click changes
// and shows the result with setChecked().
class OnboardingCheckBox : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int symbolSize = 14;
    static constexpr int spacing = 8;
    static constexpr int textPixelSize = 12;

    explicit OnboardingCheckBox(const QString& text, QWidget* parent = nullptr);

    // The symbol shown for the current state.
    QString symbol() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
