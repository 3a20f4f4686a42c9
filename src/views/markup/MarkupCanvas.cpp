/*
 * Shows a picture with its marks and turns mouse, wheel and key input into new documents for the
 * history. A press picks a gesture, moves build a preview in draft_ (a new mark) or working_ (a
 * changed copy of the document), and finishing the gesture commits it. Marks and crops are kept in
 * picture pixels while the pointer reports canvas pixels; viewport_ converts between them.
 * Painting lays the draft, the crop shade and the selection over composed_, a cached layer of
 * picture and marks, so a change to the marks or the view must clear composedValid_.
 */
#include "views/markup/MarkupCanvas.h"

#include <QFontDatabase>
#include <QLineF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "models/markup/MarkupHistory.h"
#include "models/markup/MarkupRenderer.h"
#include "views/common/Palette.h"
#include "views/markup/MarkupDragShape.h"
#include "views/markup/MarkupTextEditor.h"

namespace {

// One wheel notch zooms by this factor.
constexpr qreal zoomStep = 1.25;
// How far one wheel notch pans, in canvas pixels.
constexpr qreal panStep = 48;
// Shapes shorter than this in canvas pixels are taken for a stray click.
constexpr qreal smallestShape = 2;
// How near a stroke a click selects it, in canvas pixels.
constexpr qreal selectReach = 5;
// Crops thinner than this in picture pixels are not kept.
constexpr int smallestCrop = 2;

const QColor cropShade(0, 0, 0, 130);

// Marks of these tools are a start and an end point, and a drag replaces the end. A tool that is
// not listed but reaches the drawing gesture collects points along the way instead.
bool isTwoPointTool(MarkupTool tool) {
    return tool == MarkupTool::arrow || tool == MarkupTool::line || tool == MarkupTool::rectangle ||
           tool == MarkupTool::ellipse || tool == MarkupTool::pixelate;
}

// Text and step marks are placed by a single point, so they can be moved but get no handles.
bool isResizable(const MarkupMark& mark) {
    return mark.kind != MarkupTool::text && mark.kind != MarkupTool::step;
}

// Rounds both edges instead of the origin and the size, so each edge lands on its nearest pixel: a
// drag from 1.4 to 4.6 gives left 1, right 5 and width 4. Normalizing first lets the drag go in
// any direction.
QRect cropBetween(QPointF from, QPointF to) {
    const QRectF spanned = QRectF(from, to).normalized();
    const QPoint topLeft(qRound(spanned.left()), qRound(spanned.top()));
    const QPoint bottomRight(qRound(spanned.right()), qRound(spanned.bottom()));
    return {topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())};
}

}  // namespace

MarkupCanvas::MarkupCanvas(QImage picture, MarkupHistory& history, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), history_(history) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Tells Qt not to clear the background before a paint. This holds because compose() fills the
    // whole layer before it draws the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    viewport_.setPictureSize(picture_.size());
    viewport_.setView(size(), devicePixelRatioF());
    updateCursor();
}

MarkupCanvas::~MarkupCanvas() {
    if (editor_ != nullptr) {
        // The editor is a child widget and outlives this destructor body, as QWidget deletes its
        // children later. A signal it sent then would reach a canvas that is already partly
        // destroyed.
        editor_->disconnect(this);
    }
}

const MarkupDocument& MarkupCanvas::document() const {
    return history_.current();
}

// The preview while there is one, else the committed document. Painting reads this one; an edit
// starts from document(), so that an unfinished preview never slips into it.
const MarkupDocument& MarkupCanvas::shownDocument() const {
    return working_ ? *working_ : history_.current();
}

void MarkupCanvas::commit(const MarkupDocument& next) {
    // The history changes before the signal goes out, so a listener that asks for document() gets
    // the new one.
    history_.commit(next);
    emit committed();
    redraw();
}

void MarkupCanvas::setTool(MarkupTool tool) {
    finishTextEdit();
    // A key pressed during a drag ends the drag with what it made so far.
    if (gesture_ != Gesture::none && gesture_ != Gesture::panning) {
        finishGesture();
    }
    tool_ = tool;
    if (tool != MarkupTool::select) {
        // Only the select tool tests the handles, so under another tool they would be drawn but
        // could not be dragged.
        select(std::nullopt);
    }
    updateCursor();
    update();
}

// An open editor takes the style before any selected mark does, and nothing is committed in that
// case. Otherwise a copy of the selected mark is restyled and committed as one step. False means
// there was nothing to restyle: no selection, or a mark whose kind has no style.
bool MarkupCanvas::restyleSelection(const MarkupStyle& style) {
    if (editor_ != nullptr) {
        editorStyle_ = style;
        editor_->setLook(editorFont(style.size), style.color);
        return true;
    }
    const MarkupMark* mark = selected_ ? document().find(*selected_) : nullptr;
    if (mark == nullptr || !markupToolHasStyle(mark->kind)) {
        return false;
    }
    MarkupMark restyled = *mark;
    restyled.style = style;
    MarkupDocument next = document();
    next.replace(restyled);
    commit(next);
    return true;
}

bool MarkupCanvas::removeSelection() {
    if (!selected_) {
        return false;
    }
    MarkupDocument next = document();
    next.remove(*selected_);
    // Deselecting comes before the commit, so listeners of committed() do not find a selection
    // that names a removed mark.
    select(std::nullopt);
    commit(next);
    return true;
}

bool MarkupCanvas::clearSelection() {
    if (!selected_) {
        return false;
    }
    select(std::nullopt);
    return true;
}

void MarkupCanvas::select(std::optional<quint64> id) {
    // Selecting the same mark again, or nothing twice, emits no signal.
    if (selected_ == id) {
        return;
    }
    selected_ = id;
    update();
    emit selectionChanged();
}

// Meant for when the history moves to another document without commit(). The previews were built
// from the earlier document and would bring it back if committed, so they are dropped. The
// selection survives if its mark still exists.
void MarkupCanvas::followHistory() {
    working_.reset();
    draft_.reset();
    gesture_ = Gesture::none;
    if (selected_ && document().find(*selected_) == nullptr) {
        select(std::nullopt);
    }
    redraw();
}

void MarkupCanvas::zoomTo(qreal zoom, std::optional<QPointF> anchor) {
    // The anchor is in canvas pixels; without one the zoom is centred on the canvas.
    viewport_.zoomTo(zoom, anchor.value_or(QRectF(rect()).center()));
    updateViewport();
}

void MarkupCanvas::zoomToFit() {
    viewport_.fit();
    updateViewport();
}

void MarkupCanvas::zoomToActualSize() {
    zoomTo(1);
}

QSize MarkupCanvas::sizeHint() const {
    const qreal ratio = devicePixelRatioF();
    // Asks for one screen pixel per picture pixel: a picture of 2000 by 1000 asks for 1000 by 500
    // at a pixel ratio of 2.
    return (QSizeF(picture_.size()) / ratio).toSize();
}

// Needed when the marks or the view change. For the draft or the selection a plain update() is
// enough, as these are painted over the cached layer.
void MarkupCanvas::redraw() {
    composedValid_ = false;
    update();
}

void MarkupCanvas::updateViewport() {
    // The editor is a child widget and not part of the painted layer, so it has to be moved and
    // its font rescaled whenever the view changes.
    refreshEditorPlace();
    updateCursor();
    redraw();
}

// Panning wins over a held space bar, and the space bar over the tool. Call this after changing
// gesture_, spaceHeld_ or tool_.
void MarkupCanvas::updateCursor() {
    if (gesture_ == Gesture::panning) {
        setCursor(Qt::ClosedHandCursor);
    } else if (spaceHeld_) {
        setCursor(Qt::OpenHandCursor);
    } else if (tool_ == MarkupTool::select) {
        setCursor(Qt::ArrowCursor);
    } else if (tool_ == MarkupTool::text) {
        setCursor(Qt::IBeamCursor);
    } else {
        setCursor(Qt::CrossCursor);
    }
}

qreal MarkupCanvas::hitTolerance() const {
    // Keeps the reach constant on screen: at a scale of 0.5, 5 canvas pixels are 10 picture
    // pixels, so a thin stroke is as easy to hit when zoomed out.
    return selectReach / viewport_.scale();
}

std::optional<QRectF> MarkupCanvas::selectionBounds() const {
    // Reads the shown document so that the frame follows a mark while it is dragged. A mark that
    // is being edited is missing from it, which leaves no bounds and no frame.
    const MarkupMark* mark = selected_ ? shownDocument().find(*selected_) : nullptr;
    if (mark == nullptr) {
        return std::nullopt;
    }
    return viewport_.toView(shownDocument().boundsOf(*mark));
}

QRect MarkupCanvas::canvasRectOf(const MarkupMark& mark) const {
    // Antialiasing reaches a pixel past the bounds.
    return viewport_.toView(document().boundsOf(mark)).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Mouse

void MarkupCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (editor_ != nullptr) {
        // A click outside the editor ends the edit and nothing more.
        finishTextEdit();
        return;
    }
    // Another button pressed during a drag must not start a second gesture over the first.
    if (gesture_ != Gesture::none) {
        return;
    }
    // Both the steps of a pan and the spacing of a freehand stroke are measured from this point.
    lastCanvasPoint_ = at;
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
        gesture_ = Gesture::panning;
        updateCursor();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF picturePoint = viewport_.toPicture(at);
    switch (tool_) {
        case MarkupTool::select:
            pressToSelect(at, picturePoint);
            break;
        case MarkupTool::crop:
            pressToCrop(picturePoint);
            break;
        default:
            pressToDraw(picturePoint);
            break;
    }
}

void MarkupCanvas::pressToDraw(QPointF picturePoint) {
    // A step is complete at the press: it is committed at once and no gesture starts, so dragging
    // does not move it.
    if (tool_ == MarkupTool::step) {
        MarkupDocument next = document();
        MarkupMark step;
        step.kind = MarkupTool::step;
        step.points = {picturePoint};
        step.style = style_;
        next.add(step);
        commit(next);
        return;
    }
    if (tool_ == MarkupTool::text) {
        // Clicking a text mark with the text tool edits it.
        const std::optional<quint64> hit = document().markAt(picturePoint, hitTolerance());
        const MarkupMark* mark = hit ? document().find(*hit) : nullptr;
        if (mark != nullptr && mark->kind == MarkupTool::text) {
            startTextEdit(mark->points.value(0), mark->id);
        } else {
            startTextEdit(picturePoint, std::nullopt);
        }
        return;
    }
    MarkupMark mark;
    mark.kind = tool_;
    mark.style = style_;
    // A two-point mark starts with both ends at the press, so that dragTo() can overwrite
    // points[1] from the first move on.
    mark.points = isTwoPointTool(tool_) ? QList<QPointF>{picturePoint, picturePoint}
                                        : QList<QPointF>{picturePoint};
    // The drawing gesture requires a draft: dragTo() dereferences draft_ without a check.
    draft_ = mark;
    gesture_ = Gesture::drawing;
    update(canvasRectOf(mark));
}

void MarkupCanvas::pressToSelect(QPointF canvasPoint, QPointF picturePoint) {
    // The handles of the selected mark are tested before the marks themselves, because a handle
    // may lie over another mark.
    const MarkupMark* selectedMark = selected_ ? document().find(*selected_) : nullptr;
    if (selectedMark != nullptr && isResizable(*selectedMark)) {
        const QRectF bounds = document().boundsOf(*selectedMark);
        const auto handle = MarkupSelectionHandles::handleAt(canvasPoint, viewport_.toView(bounds));
        if (handle) {
            gesture_ = Gesture::resizing;
            // Mark and bounds are kept as they were at the press. Each move is worked out from
            // them and not from the last preview, so rounding errors do not add up.
            gestureMark_ = *selectedMark;
            gestureBounds_ = bounds;
            gestureHandle_ = *handle;
            return;
        }
    }
    const std::optional<quint64> hit = document().markAt(picturePoint, hitTolerance());
    // A click on empty space passes no id and so clears the selection.
    select(hit);
    if (hit) {
        gesture_ = Gesture::moving;
        gestureMark_ = *document().find(*hit);
        pressPoint_ = picturePoint;
    }
}

void MarkupCanvas::pressToCrop(QPointF picturePoint) {
    pressPoint_ = picturePoint;
    const std::optional<QRect> crop = document().crop();
    // A press inside the current crop moves it; a press elsewhere starts a new one.
    if (crop && QRectF(*crop).contains(picturePoint)) {
        gesture_ = Gesture::movingCrop;
        gestureCrop_ = *crop;
    } else {
        gesture_ = Gesture::cropping;
    }
}

void MarkupCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (gesture_ == Gesture::panning) {
        // Moves the view by the distance since the last event, which is why lastCanvasPoint_ must
        // follow. Measured from the press, the earlier distance would be added again on each
        // event.
        viewport_.panBy(at - lastCanvasPoint_);
        lastCanvasPoint_ = at;
        updateViewport();
        return;
    }
    if (gesture_ != Gesture::none) {
        dragTo(at, viewport_.toPicture(at), event->modifiers().testFlag(Qt::ShiftModifier));
    }
}

// Updates the preview for the current pointer position; nothing is committed here. The drawing
// case repaints only the draft's rectangle and returns, while the cases that change working_ go on
// to redraw(), since the cached layer contains their marks.
void MarkupCanvas::dragTo(QPointF canvasPoint, QPointF picturePoint, bool constrained) {
    switch (gesture_) {
        case Gesture::drawing: {
            // Taken before the points change: the repaint must cover the old shape, to erase it,
            // as well as the new one.
            const QRect before = canvasRectOf(*draft_);
            QList<QPointF>& points = draft_->points;
            const MarkupTool kind = draft_->kind;
            if (isTwoPointTool(kind)) {
                QPointF end = picturePoint;
                if (constrained && (kind == MarkupTool::arrow || kind == MarkupTool::line)) {
                    end = MarkupDragShape::snappedToEighths(points[0], picturePoint);
                } else if (constrained &&
                           (kind == MarkupTool::rectangle || kind == MarkupTool::ellipse)) {
                    end = MarkupDragShape::squared(points[0], picturePoint);
                }
                points[1] = end;
            } else if (QLineF(lastCanvasPoint_, canvasPoint).length() >= 1) {
                // Moves under a pixel add nothing but weight to the stroke.
                points.append(picturePoint);
                lastCanvasPoint_ = canvasPoint;
            } else {
                return;
            }
            update(before.united(canvasRectOf(*draft_)));
            return;
        }
        case Gesture::moving:
            // Starts again from the committed document on each move, so the preview holds one
            // displacement and not the sum of all moves.
            working_ = document();
            working_->replace(gestureMark_.translated(picturePoint - pressPoint_));
            break;
        case Gesture::resizing: {
            // Resizing is done in canvas pixels, where the handle and the pointer are, and the
            // resulting rectangle is then converted back to picture pixels for the mark.
            const QRectF from = viewport_.toView(gestureBounds_);
            const QRectF to = MarkupSelectionHandles::resized(from, gestureHandle_, canvasPoint);
            const QRectF toPicture(viewport_.toPicture(to.topLeft()),
                                   viewport_.toPicture(to.bottomRight()));
            working_ = document();
            working_->replace(gestureMark_.mappedBetween(gestureBounds_, toPicture));
            break;
        }
        case Gesture::cropping:
            working_ = document();
            working_->setCrop(cropBetween(pressPoint_, picturePoint));
            break;
        case Gesture::movingCrop: {
            const QRect pictureArea(QPoint(), picture_.size());
            // The offset is rounded to whole pixels, so the crop keeps its size and stays on the
            // pixel grid.
            QRect moved = gestureCrop_.translated((picturePoint - pressPoint_).toPoint());
            // Stops the crop at the picture's edges: with a picture 800 wide and a crop 300 wide,
            // left stays between 0 and 500, so 560 becomes 500.
            moved.moveLeft(std::clamp(moved.left(), 0, pictureArea.width() - moved.width()));
            moved.moveTop(std::clamp(moved.top(), 0, pictureArea.height() - moved.height()));
            working_ = document();
            working_->setCrop(moved);
            break;
        }
        case Gesture::none:
        case Gesture::panning:
            return;
    }
    redraw();
}

void MarkupCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // A pan can start with the middle or the left button and ends when any button is released. The
    // other gestures belong to the left button alone.
    const bool ends = gesture_ == Gesture::panning ? event->button() != Qt::NoButton
                                                   : event->button() == Qt::LeftButton;
    if (gesture_ == Gesture::none || !ends) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (gesture_ != Gesture::panning) {
        // Takes in the release position first, as the last move event may have come from a
        // different place.
        dragTo(event->position(), viewport_.toPicture(event->position()),
               event->modifiers().testFlag(Qt::ShiftModifier));
    }
    finishGesture();
}

void MarkupCanvas::finishGesture() {
    // The gesture is cleared before anything is committed, so listeners of committed() meet an
    // idle canvas and updateCursor() drops the closed hand.
    const Gesture finished = std::exchange(gesture_, Gesture::none);
    updateCursor();
    if (finished == Gesture::drawing && draft_) {
        MarkupMark mark = *std::exchange(draft_, std::nullopt);
        const QRect drawn = canvasRectOf(mark);
        // Measured in canvas pixels so that the limit feels the same at any zoom: at a scale of
        // 0.25, an arrow 6 picture pixels long is 1.5 on screen and is dropped. Freehand marks are
        // not tested, so a single point is kept.
        const qreal length =
            QLineF(viewport_.toView(mark.points.first()), viewport_.toView(mark.points.last()))
                .length();
        if (isTwoPointTool(mark.kind) && length < smallestShape) {
            update(drawn);
            return;
        }
        MarkupDocument next = document();
        next.add(mark);
        // Does the work of commit() but repaints only the mark's own rectangle. The layer is still
        // marked as stale, so the next paint composes it with the new mark.
        history_.commit(next);
        emit committed();
        composedValid_ = false;
        update(drawn);
        return;
    }
    if (!working_) {
        return;
    }
    // Emptying working_ makes shownDocument() fall back to the committed document. That is how a
    // crop rejected below disappears again.
    MarkupDocument next = *std::exchange(working_, std::nullopt);
    if (finished == Gesture::cropping) {
        const std::optional<QRect> crop = next.crop();
        // A plain click outside the crop gives a width and height of 0 and ends here, which leaves
        // the committed crop as it was.
        if (!crop || crop->width() < smallestCrop || crop->height() < smallestCrop) {
            redraw();
            return;
        }
    }
    commit(next);
}

void MarkupCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && tool_ == MarkupTool::select && editor_ == nullptr) {
        const QPointF picturePoint = viewport_.toPicture(event->position());
        const std::optional<quint64> hit = document().markAt(picturePoint, hitTolerance());
        const MarkupMark* mark = hit ? document().find(*hit) : nullptr;
        if (mark != nullptr && mark->kind == MarkupTool::text) {
            // Leaves no gesture or preview behind, so the release that follows the double click
            // has nothing to finish.
            gesture_ = Gesture::none;
            working_.reset();
            startTextEdit(mark->points.value(0), mark->id);
            return;
        }
    }
    // Quick clicks are each a click of their own (two steps, two marks).
    mousePressEvent(event);
}

// Wheel, pinch, keys

void MarkupCanvas::wheelEvent(QWheelEvent* event) {
    // Accepted even when nothing moves, so the event does not go on to a parent widget.
    event->accept();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // A notch is 120 units of angle. Two notches zoom by 1.25 * 1.25 = 1.5625, and a half
        // notch of 60 units by the square root of 1.25, about 1.12.
        const qreal notches = event->angleDelta().y() / qreal(QWheelEvent::DefaultDeltasPerStep);
        if (notches != 0) {
            zoomTo(zoom() * std::pow(zoomStep, notches), event->position());
        }
        return;
    }
    if (!viewport_.canPan()) {
        return;
    }
    // Pixel distances, where the device reports them, are used as they are. Otherwise the angle is
    // converted: 120 units pan 48 canvas pixels, 60 units pan 24.
    QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                  : QPointF(event->angleDelta()) /
                                                        QWheelEvent::DefaultDeltasPerStep * panStep;
    // Shift turns a vertical wheel sideways, unless the event already carries a horizontal
    // distance.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && delta.x() == 0) {
        delta = QPointF(delta.y(), 0);
    }
    viewport_.panBy(delta);
    updateViewport();
}

bool MarkupCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a relative change, so a value of 0.1 multiplies the current zoom
            // by 1.1.
            zoomTo(zoom() * (1 + gesture->value()), gesture->position());
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void MarkupCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Repeats of a held space bar change nothing, but they are still accepted to keep them
        // from the window.
        if (!event->isAutoRepeat()) {
            spaceHeld_ = true;
            updateCursor();
        }
        event->accept();
        return;
    }
    // The window handles the rest.
    event->ignore();
}

void MarkupCanvas::keyReleaseEvent(QKeyEvent* event) {
    // Modifiers are not checked here, unlike at the press, so the space bar is let go properly
    // even if Shift went down meanwhile. A pan in progress runs on until its button is released.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = false;
        updateCursor();
        event->accept();
        return;
    }
    event->ignore();
}

// Text

void MarkupCanvas::startTextEdit(QPointF picturePoint, std::optional<quint64> existing) {
    finishTextEdit();
    // Looked up only after finishTextEdit(), which may commit a new document. If the mark is gone
    // by then, the edit goes on as a new text.
    const MarkupMark* mark = existing ? document().find(*existing) : nullptr;
    editedMark_ = mark != nullptr ? existing : std::nullopt;
    editorPoint_ = picturePoint;
    editorStyle_ = mark != nullptr ? mark->style : style_;
    if (mark != nullptr) {
        // The editor stands in for the mark while it is edited.
        working_ = document();
        working_->remove(mark->id);
    }
    editor_ = new MarkupTextEditor(this);
    editor_->setLook(editorFont(editorStyle_.size), editorStyle_.color);
    if (mark != nullptr) {
        editor_->setPlainText(mark->text);
        editor_->moveCursor(QTextCursor::End);
    }
    connect(editor_, &MarkupTextEditor::finished, this, &MarkupCanvas::finishTextEdit);
    // The canvas paints the dashed frame around the editor, so it must repaint when the editor
    // changes size.
    connect(editor_, &MarkupTextEditor::resized, this, qOverload<>(&QWidget::update));
    refreshEditorPlace();
    editor_->show();
    editor_->setFocus();
    redraw();
}

void MarkupCanvas::finishTextEdit() {
    if (editor_ == nullptr) {
        return;
    }
    MarkupTextEditor* editor = editor_;
    // Cleared before the editor is hidden and the focus moves: should either lead back here, the
    // null check above ends the second call.
    editor_ = nullptr;
    const QString text = editor->toPlainText();
    editor->disconnect(this);
    editor->hide();
    // This method also runs as the slot of the editor's own finished signal, so the editor may
    // still be executing and cannot be deleted on the spot.
    editor->deleteLater();
    working_.reset();
    setFocus();

    MarkupDocument next = document();
    // Trimming serves only this test; the text is stored with its spaces. Text that is only white
    // space removes an existing mark and adds no new one.
    const bool empty = text.trimmed().isEmpty();
    const MarkupMark* edited = editedMark_ ? next.find(*editedMark_) : nullptr;
    if (edited != nullptr) {
        MarkupMark changed = *edited;
        changed.text = text;
        if (empty) {
            next.remove(changed.id);
        } else {
            next.replace(changed);
        }
    } else if (!empty) {
        MarkupMark written;
        written.kind = MarkupTool::text;
        written.points = {editorPoint_};
        written.style = editorStyle_;
        written.text = text;
        next.add(written);
    }
    editedMark_.reset();
    commit(next);
}

QFont MarkupCanvas::editorFont(MarkupStrokeSize size) const {
    // The face text marks are drawn in, so the text does not jump when the
    // edit ends.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::DemiBold);
    // Scales the size by the picture's pixel ratio and then by the view: a size of 20 at a pixel
    // ratio of 2 and a scale of 0.5 gives 20 canvas pixels. QFont needs a pixel size above 0,
    // hence the minimum of 1.
    const qreal pixels =
        MarkupStyle::fontPixelSize(size) * document().pixelRatio() * viewport_.scale();
    font.setPixelSize(std::max(1, qRound(pixels)));
    return font;
}

void MarkupCanvas::refreshEditorPlace() {
    if (editor_ == nullptr) {
        return;
    }
    editor_->setLook(editorFont(editorStyle_.size), editorStyle_.color);
    // The editor lays its text out a pixel in from its corner.
    editor_->move(viewport_.toView(editorPoint_).toPoint() - QPoint(1, 1));
}

// Painting

void MarkupCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    viewport_.setView(size(), devicePixelRatioF());
    // No update() is needed, as Qt repaints a widget that was resized; the layer only has to be
    // marked as stale.
    composedValid_ = false;
    refreshEditorPlace();
}

const QImage& MarkupCanvas::shownPicture() {
    const qreal zoom = viewport_.zoom();
    // At 100 % and above the picture is drawn as it is: pixels magnified stay
    // sharp, and no huge copy is made.
    if (zoom >= 1 || picture_.isNull()) {
        return picture_;
    }
    // The smooth scaling is slow, so its result is kept until the zoom changes. The zoom is the
    // only key, so code that replaced picture_ would have to reset scaledZoom_ too.
    if (!qFuzzyCompare(scaledZoom_, zoom)) {
        // The minimum of 1 keeps thin pictures visible: 1000 by 3 at a zoom of 0.1 would round to
        // 100 by 0, which is an empty image.
        const QSize size(std::max(1, qRound(picture_.width() * zoom)),
                         std::max(1, qRound(picture_.height() * zoom)));
        scaledPicture_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledZoom_ = zoom;
    }
    return scaledPicture_;
}

void MarkupCanvas::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (!qFuzzyCompare(ratio, viewport_.devicePixelRatio())) {
        // The window went to a screen of another pixel ratio.
        viewport_.setView(size(), ratio);
        composedValid_ = false;
    }
    if (!composedValid_) {
        compose();
    }
    QPainter painter(this);
    painter.drawImage(QPointF(), composed_);
    if (draft_) {
        const QRectF target = viewport_.pictureRect();
        // The draft is painted in picture coordinates. The painter is restored afterwards because
        // the crop shade and the selection are in canvas coordinates.
        painter.save();
        painter.translate(target.topLeft());
        painter.scale(viewport_.scale(), viewport_.scale());
        const MarkupDocument& document = shownDocument();
        MarkupRenderer::paintMark(painter, *draft_, document.pixelRatio(),
                                  document.nextStepNumber(), picture_);
        painter.restore();
    }
    paintCropShade(painter);
    paintSelection(painter);
}

void MarkupCanvas::compose() {
    // One canvas-sized layer, reused while its size holds: drawing a mark
    // repaints its own rectangle from here instead of every mark again.
    const qreal ratio = devicePixelRatioF();
    // The layer is held in screen pixels to stay sharp: a canvas of 800 by 600 at a ratio of 1.5
    // needs 1200 by 900.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (composed_.size() != pixels) {
        composed_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    // Set on each run, since a reused image can have the right pixel count but an old ratio: 1200
    // by 900 fits both 1200 by 900 at 1 and 600 by 450 at 2. With it, the painter below works in
    // canvas pixels.
    composed_.setDevicePixelRatio(ratio);
    const bool dark = Palette::isDark(palette());
    composed_.fill(dark ? QColor(24, 24, 27) : QColor(226, 226, 230));

    QPainter painter(&composed_);
    const QRectF target = viewport_.pictureRect();
    const QImage& shown = shownPicture();
    // The shown image may be the reduced copy, so its whole area is mapped onto the picture's
    // rectangle whatever its own size is.
    painter.drawImage(target, shown, QRectF(shown.rect()));
    painter.translate(target.topLeft());
    painter.scale(viewport_.scale(), viewport_.scale());
    MarkupRenderer::paintMarks(painter, shownDocument(), picture_);
    composedValid_ = true;
}

void MarkupCanvas::paintCropShade(QPainter& painter) const {
    const std::optional<QRect> crop = shownDocument().crop();
    if (!crop) {
        return;
    }
    const QRectF kept = viewport_.toView(QRectF(*crop));
    QPainterPath outside;
    outside.addRect(viewport_.pictureRect());
    outside.addRect(kept);
    // With the odd-even rule the area inside both rectangles counts twice and stays unfilled, so
    // the shade covers only what the crop cuts away.
    outside.setFillRule(Qt::OddEvenFill);
    painter.fillPath(outside, cropShade);
    if (tool_ == MarkupTool::crop) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved out by half a pixel so that the line runs along the outside of the kept area.
        painter.drawRect(kept.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
}

void MarkupCanvas::paintSelection(QPainter& painter) const {
    if (editor_ != nullptr) {
        // A dashed frame shows where the text being written goes.
        QColor frame = Palette::colour(Palette::Colour::blue, palette());
        painter.setPen(QPen(frame, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(editor_->geometry()).adjusted(-3.5, -2.5, 3.5, 2.5));
    }
    const std::optional<QRectF> bounds = selectionBounds();
    if (!bounds) {
        return;
    }
    const QColor accent = Palette::colour(Palette::Colour::blue, palette());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, 1, Qt::DashLine));
    painter.drawRect(*bounds);
    // The id can be dereferenced here, because selectionBounds() returns bounds only for a
    // selected mark that was found.
    const MarkupMark* mark = shownDocument().find(*selected_);
    if (mark != nullptr && isResizable(*mark)) {
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::white);
        constexpr qreal size = MarkupSelectionHandles::handleSize;
        for (const auto handle : MarkupSelectionHandles::all()) {
            // Placed from the same canvas bounds that pressToSelect() tests, so the handles are
            // drawn where they can be grabbed.
            const QPointF centre = MarkupSelectionHandles::centreOf(handle, *bounds);
            painter.drawRoundedRect(QRectF(centre - QPointF(size, size) / 2, QSizeF(size, size)), 2,
                                    2);
        }
    }
    painter.restore();
}
