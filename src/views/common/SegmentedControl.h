#pragma once

#include <QStringList>
#include <QWidget>

// A row of mutually exclusive segments on one capsule, the selected one
// raised. A click or the arrow keys pick a segment and emit activated(); a
// change made in code does not.
class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList& segments, QWidget* parent = nullptr);

    QStringList segments() const { return segments_; }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    // Where a segment lies in the control.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked the segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(int index);

    QStringList segments_;
    int currentIndex_ = -1;
};
