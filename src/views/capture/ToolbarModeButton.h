#pragma once

#include <QAbstractButton>

// One mode button of the capture toolbar: a symbol and a title on no bezel of
// its own, reacting anywhere inside its capsule, and outlined while its mode is
// the selected one.
class ToolbarModeButton : public QAbstractButton {
    Q_OBJECT

public:
    // The outline that marks the selected mode.
    static constexpr qreal selectionLineWidth = 1.2;
    static constexpr qreal selectionOpacity = 0.65;

    ToolbarModeButton(const QString& title, const QString& systemImage, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLabel(QPainter& painter);
    void paintSelectionMark(QPainter& painter);

    QString systemImage_;
    bool selected_ = false;
};
