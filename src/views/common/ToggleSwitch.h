#pragma once

#include <QAbstractButton>

// An on/off switch: a capsule track, tinted blue while on, with a round knob
// at the end that is on. Checkable; a click or the space key flips it and
// emits clicked(), a change made in code does not.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize trackSize{38, 22};

    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};
