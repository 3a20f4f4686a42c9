#pragma once

#include <QAbstractButton>
#include <functional>

// A flat button of the markup tool bar: a drawing or a title on a rounded
// plate that shows on hover and stays while the button is checked. It never
// takes the focus, which stays on the canvas.
class MarkupBarButton : public QAbstractButton {
    Q_OBJECT

public:
    // Draws the content in `box` with the colour the theme gives it.
    using Drawing = std::function<void(QPainter&, const QRectF& box, const QColor& colour)>;

    static constexpr int plateSize = 30;

    explicit MarkupBarButton(Drawing drawing, QWidget* parent = nullptr);
    // A button that shows a title, drawn prominent (filled) when asked.
    MarkupBarButton(const QString& title, bool prominent, QWidget* parent = nullptr);

    void setDrawing(Drawing drawing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Drawing drawing_;
    bool prominent_ = false;
    bool hovered_ = false;
};
