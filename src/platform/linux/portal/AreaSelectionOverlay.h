#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

#include "platform/linux/portal/AreaSelector.h"

class PanelWindowHints;

// A frozen picture of all screens, shown over them, on which the user drags
// out the area to take: a left drag picks the area; a click without a drag,
// a right click or Escape gives up. Answers once, then hides.
//
// Without window hints it is placed by hand over the whole layout, past the
// window manager, and asks for the keyboard itself (GNOME hands it over; on
// XWayland elsewhere only the pointer reaches it). With them it is a
// full-screen window of one screen that the compositor manages, kept above
// the others and out of the task switcher, that takes the keyboard once
// shown (KWin), and gives up when the user switches to another window.
class AreaSelectionOverlay final : public QWidget, public AreaSelector {
    Q_OBJECT

public:
    explicit AreaSelectionOverlay(PanelWindowHints* hints = nullptr, QWidget* parent = nullptr);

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
    void changeEvent(QEvent* event) override;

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
    PanelWindowHints* hints_;
    bool wasActive_ = false;
};
