#pragma once

#include <QFont>
#include <QWidget>

#include "views/common/GlassPainter.h"
#include "views/onboarding/KeyCapSize.h"

// One key of the global shortcut drawn as a key cap: its label centred on a
// square of glass with rounded corners. A label too wide for the cap ("Super")
// is set smaller until it fits. The cap may be drawn scaled about its centre
// while keeping its full square in the layout, so rows of caps line up.
class OnboardingKeyCap : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)

public:
    static constexpr qreal cornerRadius = 10;
    // Space kept clear between a label and the cap's sides.
    static constexpr int labelInset = 4;

    OnboardingKeyCap(const QString& symbol, KeyCapSize size, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    KeyCapSize capSize() const { return size_; }
    qreal scale() const { return scale_; }
    void setScale(qreal scale);

    // The side of the square and the label's font size for a cap size.
    static int frameSide(KeyCapSize size);
    static int fontPixelSize(KeyCapSize size);

    // Where the cap is drawn in the widget, the scale applied.
    QRectF capRect() const;
    // The label's font before scaling, made smaller where the label needs it.
    QFont labelFont() const { return labelFont_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitLabel();

    QString symbol_;
    KeyCapSize size_;
    qreal scale_ = 1.0;
    QFont labelFont_;
    GlassPainter glass_;
};
