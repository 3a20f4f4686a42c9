#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "models/markup/MarkupDocument.h"
#include "models/markup/MarkupStyle.h"
#include "models/markup/MarkupTool.h"
#include "views/markup/MarkupSelectionHandles.h"
#include "views/markup/MarkupTextEditor.h"
#include "views/markup/MarkupViewport.h"

class MarkupHistory;

// The picture and its marks at a zoom and a pan, and what the mouse does with
// the current tool: drawing marks, placing steps, writing text, selecting,
// moving and resizing marks, cropping. Each finished change is one commit to
// the history.
class MarkupCanvas : public QWidget {
    Q_OBJECT

public:
    MarkupCanvas(QImage picture, MarkupHistory& history, QWidget* parent = nullptr);
    ~MarkupCanvas() override;

    MarkupTool tool() const { return tool_; }
    // Ends any edit; the selection stays only for the select tool.
    void setTool(MarkupTool tool);
    // The style new marks are drawn with.
    void setStyle(const MarkupStyle& style) { style_ = style; }

    std::optional<quint64> selectedMark() const { return selected_; }
    // Gives the selected mark the style; false when nothing took it.
    bool restyleSelection(const MarkupStyle& style);
    bool removeSelection();
    // False when nothing was selected.
    bool clearSelection();

    bool isEditingText() const { return editor_ != nullptr; }
    // The style of the text being written; nothing when none is.
    std::optional<MarkupStyle> editedStyle() const {
        return editor_ != nullptr ? std::optional(editorStyle_) : std::nullopt;
    }
    // Ends the text edit, keeping what was typed.
    void finishTextEdit();
    // The history moved (undo, redo): what is shown follows it.
    void followHistory();

    qreal zoom() const { return viewport_.zoom(); }
    bool isFitted() const { return viewport_.isFitted(); }
    // Zooms about a point of the canvas; about its centre when none is given.
    void zoomTo(qreal zoom, std::optional<QPointF> anchor = {});
    void zoomToFit();
    void zoomToActualSize();
    QPointF toPicture(QPointF canvasPoint) const { return viewport_.toPicture(canvasPoint); }
    QPointF toCanvas(QPointF picturePoint) const { return viewport_.toView(picturePoint); }

    // The picture at 100 %.
    QSize sizeHint() const override;

signals:
    // A change was committed to the history.
    void committed();
    void selectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    enum class Gesture { none, drawing, moving, resizing, cropping, movingCrop, panning };

    const MarkupDocument& document() const;
    // The document as shown: the one being changed during a drag, else the
    // history's.
    const MarkupDocument& shownDocument() const;
    void commit(const MarkupDocument& next);

    void pressToDraw(QPointF picturePoint);
    void pressToSelect(QPointF canvasPoint, QPointF picturePoint);
    void pressToCrop(QPointF picturePoint);
    void dragTo(QPointF canvasPoint, QPointF picturePoint, bool constrained);
    void finishGesture();
    void select(std::optional<quint64> id);
    void startTextEdit(QPointF picturePoint, std::optional<quint64> existing);
    QFont editorFont(MarkupStrokeSize size) const;

    const QImage& shownPicture();
    qreal hitTolerance() const;
    std::optional<QRectF> selectionBounds() const;
    QRect canvasRectOf(const MarkupMark& mark) const;
    // The marks or the view changed: the layer is drawn again.
    void redraw();
    void compose();
    void updateViewport();
    void updateCursor();
    void refreshEditorPlace();
    void paintCropShade(QPainter& painter) const;
    void paintSelection(QPainter& painter) const;

    QImage picture_;
    MarkupHistory& history_;
    MarkupViewport viewport_;
    // The picture scaled for the current zoom, made once per zoom.
    QImage scaledPicture_;
    qreal scaledZoom_ = 0;
    // The picture and the marks as shown, without the mark being drawn.
    QImage composed_;
    bool composedValid_ = false;

    MarkupTool tool_ = MarkupTool::arrow;
    MarkupStyle style_ = MarkupStyle::defaultStyle();
    std::optional<quint64> selected_;

    Gesture gesture_ = Gesture::none;
    QPointF pressPoint_;
    QPointF lastCanvasPoint_;
    std::optional<MarkupMark> draft_;
    // The document while a drag changes it; committed on release.
    std::optional<MarkupDocument> working_;
    MarkupMark gestureMark_;
    QRectF gestureBounds_;
    MarkupSelectionHandles::Handle gestureHandle_ = MarkupSelectionHandles::Handle::topLeft;
    QRect gestureCrop_;
    bool spaceHeld_ = false;

    QPointer<MarkupTextEditor> editor_;
    QPointF editorPoint_;
    std::optional<quint64> editedMark_;
    MarkupStyle editorStyle_;
};
