#pragma once

#include <QWidget>

#include "views/common/GlassPainter.h"
#include "views/common/GlassSurface.h"

// The small glass pill a timed capture shows while it waits: the seconds left
// before the capture, and a click anywhere on it cancels the capture.
class CountdownPillView : public QWidget, public GlassSurface {
    Q_OBJECT

public:
    static constexpr QSize contentSize{164, 44};

    CountdownPillView(int secondsLeft, bool translucent, QWidget* parent = nullptr);

    int secondsLeft() const { return secondsLeft_; }
    void setSecondsLeft(int seconds);
    // What the pill reads, e.g. "Capture in 3 s".
    QString text() const;

    QRect contentRect() const;
    QPainterPath glassShape() const override;

signals:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clipWindowToCapsule();

    int secondsLeft_;
    bool translucent_;
    GlassPainter glass_;
};
