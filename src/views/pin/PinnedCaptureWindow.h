#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

class QScreen;

// A capture pinned over the other windows: frameless, kept above them, at
// its real size (smaller when that does not fit the screen), moved by
// dragging, zoomed with the wheel (10 %–400 %), copied with Ctrl+C, closed
// with Escape, a double click or its close control. It holds the decoded
// picture only while it is open, and deletes itself when closed.
class PinnedCaptureWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Clipwren Pin");
    static constexpr int closeControlSize = 22;
    static constexpr int closeControlInset = 6;

    // `copy` puts the capture on the clipboard.
    PinnedCaptureWindow(QImage picture, std::function<void()> copy, QWidget* parent = nullptr);

    // Shows the pin centred on the screen's free area.
    void showOn(QScreen* screen);

    qreal zoom() const { return zoom_; }
    // Zooms so the capture's spot under `anchor` (global) stays there.
    void setZoom(qreal zoom, QPoint anchor);
    // Where the close control lies; shown while the pointer is on the pin.
    QRect closeControlRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qreal screenRatio() const;

    QImage picture_;
    std::function<void()> copy_;
    qreal zoom_ = 1;
    bool hovered_ = false;
    // Where the pointer took the pin, from its top-left; set while dragging.
    std::optional<QPoint> dragOffset_;
};
