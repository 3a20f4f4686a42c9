#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <optional>

#include "views/common/GlassPainter.h"

// The preview card's thumbnail: the capture on a rounded, shadowed frame with
// its name on a glass capsule, clickable inside the frame only, and the
// start of a drag that carries the capture out. Owns the image
// scaled for the screen, so painting never scales the capture again.
class PreviewThumbnailButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize thumbnailSize{290, 180};
    static constexpr qreal cornerRadius = 14;
    static constexpr int nameMaximumWidth = 200;
    static constexpr QMargins namePadding{10, 5, 10, 5};
    // The name label's distance from the thumbnail's left and bottom edges.
    static constexpr int nameInset = 10;
    // The drop shadow of the frame, and the room left around it for it.
    static constexpr qreal shadowOpacity = 0.25;
    static constexpr qreal shadowBlurRadius = 10;
    static constexpr QPointF shadowOffset{0, 4};
    static constexpr int shadowMargin = 14;

    PreviewThumbnailButton(const QImage& image, const QString& displayName, bool translucent,
                           QWidget* parent = nullptr);

    const QString& displayName() const { return displayName_; }
    // A short notice the label shows in place of the name; empty shows the name.
    void setNotice(const QString& notice);
    const QString& notice() const { return notice_; }

    // The rounded thumbnail inside the widget, shadowMargin in from its edges.
    QRect thumbnailRect() const;
    // The name label's capsule inside the widget.
    QRect nameLabelRect() const;
    // The name (or the notice) as the label shows it, shortened in the middle
    // when too long.
    QString shownName() const;

    QSize sizeHint() const override;

signals:
    // The left button went down on the thumbnail and the pointer moved past
    // the desktop's drag distance: the press is a drag now and no click follows.
    void dragRequested();

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPainterPath thumbnailShape() const;
    const QPixmap& scaledImage();
    void paintThumbnail(QPainter& painter);
    void paintNameLabel(QPainter& painter);

    QImage image_;
    QString displayName_;
    QString notice_;
    bool translucent_;
    GlassPainter shadow_;
    GlassPainter labelGlass_;

    // The image fitted into the frame at the last pixel ratio painted.
    QPixmap scaled_;
    qreal scaledRatio_ = 0;
    // Where the left button went down on the thumbnail, while it is held.
    std::optional<QPoint> pressPosition_;
};
