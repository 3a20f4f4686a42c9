#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

#include "platform/linux/portal/AreaSelector.h"

// A frozen picture of all screens, shown over them, on which the user drags
// out the area to take. It is placed by hand over the whole layout, past the
// window manager (on XWayland such a window gets no keyboard), so the pointer
// does everything: a left drag picks the area; a click without a drag or a
// right click gives up, as Escape does when keys do arrive. Answers once,
// then hides.
class AreaSelectionOverlay final : public QWidget, public AreaSelector {
    Q_OBJECT

public:
    explicit AreaSelectionOverlay(QWidget* parent = nullptr);

    // Sets the picture and the layout it covers and shows the overlay there.
    void select(const QImage& picture, const QRect& layout, Answer answer) override;

signals:
    void selected(QRect logicalRect);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The selection in the widget's coordinates (empty when there is none).
    QRect selection() const;
    void paintSizeLabel(QPainter& painter, const QRect& area);
    void finish(std::optional<QRect> logicalRect);

    QImage picture_;
    QRect layout_;
    // The picture scaled to the widget, made again when its size changes.
    QPixmap shown_;
    std::optional<QPoint> pressedAt_;
    QPoint pointer_;
    bool dragging_ = false;
    bool answered_ = false;
};
