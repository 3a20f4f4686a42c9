#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

// One circular action of the preview card's glass bar (open, save as, rename,
// delete, close): a symbol with no bezel of its own, reacting only inside the
// circle its square frame inscribes. The card owns the action it triggers.
class PreviewActionButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int diameter = 40;
    static constexpr int symbolPointSize = 15;

    PreviewActionButton(const QString& systemImage, const QString& toolTip,
                        QWidget* parent = nullptr);

    const QString& systemImage() const { return systemImage_; }

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& symbol();

    QString systemImage_;
    // The symbol drawn for the last colour and pixel ratio: the theme lookup
    // and tinting are not redone on every press.
    QPixmap symbol_;
    QColor symbolColour_;
    qreal symbolRatio_ = 0;
};
