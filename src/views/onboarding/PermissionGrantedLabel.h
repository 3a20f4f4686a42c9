#pragma once

#include <QWidget>

class QVariantAnimation;

// "Permission granted" with a check mark before it, in green. It arrives by
// growing from nothing about its centre while fading in, so the change of
// state is seen even when no one clicked anything.
class PermissionGrantedLabel : public QWidget {
    Q_OBJECT

public:
    static constexpr int pixelSize = 15;
    static constexpr int symbolSpacing = 6;
    static constexpr int appearMilliseconds = 400;

    explicit PermissionGrantedLabel(QWidget* parent = nullptr);

    QString text() const;
    // Grows and fades in from nothing.
    void appear();
    // How far it has appeared: 0 nothing, 1 fully there.
    qreal presence() const { return presence_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal presence_ = 1;
    QVariantAnimation* animation_;
};
