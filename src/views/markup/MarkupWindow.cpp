/*
 * Joins a tool bar and a canvas to one undo history and carries out what the user asks for by
 * button or key. The tool bar's signals and keyPressEvent lead to the same methods, and those
 * reach the clipboard, files and dialogs through the callbacks in actions_. A method that reads or
 * changes the document first ends a running text edit, so that the typed text is included. After
 * the window itself changes history_, the canvas has to follow it and historyMoved has to refresh
 * the tool bar. Closing goes through closeEvent, which can refuse while changes are unsaved.
 */
#include "views/markup/MarkupWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "models/markup/MarkupRenderer.h"
#include "views/markup/MarkupCanvas.h"
#include "views/markup/MarkupToolBar.h"

namespace {

// The share of the screen's work area a window may take when it opens.
constexpr qreal largestShareOfScreen = 0.9;
constexpr MarkupTool firstTool = MarkupTool::arrow;

bool isReturn(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

// history_ is built from picture_, not from the moved-out parameter, so picture_ has to be
// declared before it in the class.
MarkupWindow::MarkupWindow(QImage picture, const QString& name, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window),
      picture_(std::move(picture)),
      actions_(std::move(actions)),
      history_(MarkupDocument(picture_.size(), picture_.devicePixelRatio())) {
    // An accepted close also deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(name + windowTitleSuffix);

    toolBar_ = new MarkupToolBar(this);
    canvas_ = new MarkupCanvas(picture_, history_, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolBar_);
    column->addWidget(canvas_, 1);
    setFocusProxy(canvas_);

    connect(toolBar_, &MarkupToolBar::toolChosen, this, &MarkupWindow::chooseTool);
    connect(toolBar_, &MarkupToolBar::colourChosen, this, [this](const QColor& colour) {
        changeStyle([&colour](MarkupStyle& style) { style.color = colour; });
    });
    connect(toolBar_, &MarkupToolBar::sizeChosen, this, [this](MarkupStrokeSize size) {
        changeStyle([size](MarkupStyle& style) { style.size = size; });
    });
    connect(toolBar_, &MarkupToolBar::undoRequested, this, &MarkupWindow::undo);
    connect(toolBar_, &MarkupToolBar::redoRequested, this, &MarkupWindow::redo);
    connect(toolBar_, &MarkupToolBar::copyRequested, this, &MarkupWindow::copy);
    connect(toolBar_, &MarkupToolBar::saveRequested, this, &MarkupWindow::save);
    connect(toolBar_, &MarkupToolBar::saveAsRequested, this, &MarkupWindow::saveAs);
    connect(toolBar_, &MarkupToolBar::firstStepNumberRequested, this,
            &MarkupWindow::chooseFirstStepNumber);
    connect(canvas_, &MarkupCanvas::committed, this, &MarkupWindow::historyMoved);
    connect(canvas_, &MarkupCanvas::selectionChanged, this, &MarkupWindow::showStyle);

    // Needs both the canvas and the tool bar, and gives them their first tool and style.
    setTool(firstTool);
}

MarkupWindow::~MarkupWindow() {
    // Covers a window that is destroyed without being closed; after a normal close the flag keeps
    // this silent.
    announceClosed();
}

void MarkupWindow::showOn(QScreen* screen) {
    if (screen != nullptr) {
        setScreen(screen);
    }
    // The layout sets the window's smallest size, which the sizing below needs.
    layout()->activate();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : devicePixelRatioF();
    const int barHeight = toolBar_->sizeHint().height();
    // Picture pixels become logical ones here: 3000 by 2000 at ratio 2 opens as 1500 by 1000 if
    // there is room.
    const QSizeF actualSize = QSizeF(picture_.size()) / ratio;
    qreal scale = 1;
    if (!available.isEmpty() && !actualSize.isEmpty()) {
        const QSizeF room = QSizeF(available.size()) * largestShareOfScreen;
        // With a work area of 1920 by 1080 the room is 1728 by 972. For a picture of 1500 by 1000
        // and a bar of 40, the height decides: 932 / 1000 = 0.932, so the window becomes 1398 by
        // 972.
        scale = std::min({1.0, room.width() / actualSize.width(),
                          (room.height() - barHeight) / actualSize.height()});
    }
    // The lower bound also catches a negative scale, which comes out when the bar is higher than
    // the room.
    QSize size = (actualSize * std::max(scale, 0.05)).toSize() + QSize(0, barHeight);
    // The tool bar, folded as far as it goes, sets the narrowest the window
    // can be.
    size = size.expandedTo(minimumSizeHint());
    if (!available.isEmpty()) {
        // A work area narrower still wins: the bar's right end gives way
        // rather than the window's ends falling off the screen.
        if (available.width() < minimumWidth()) {
            setMinimumWidth(available.width());
        }
        size = size.boundedTo(available.size());
    }
    resize(size);
    if (!available.isEmpty()) {
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    canvas_->zoomToFit();
    show();
    raise();
    activateWindow();
    canvas_->setFocus();
}

MarkupTool MarkupWindow::tool() const {
    return tool_;
}

void MarkupWindow::setTool(MarkupTool tool) {
    // Remembered only when coming from another tool. Choosing crop twice would otherwise store
    // crop itself, and Enter could no longer leave it.
    if (tool == MarkupTool::crop && tool_ != MarkupTool::crop) {
        toolBeforeCrop_ = tool_;
    }
    tool_ = tool;
    canvas_->setTool(tool);
    toolBar_->setTool(tool);
    // A tool without a style leaves style_ alone; showStyle then shows it disabled.
    if (markupToolHasStyle(tool)) {
        style_ = actions_.loadStyle ? actions_.loadStyle(tool) : MarkupStyle::defaultStyle();
        canvas_->setStyle(style_);
    }
    showStyle();
}

void MarkupWindow::chooseTool(MarkupTool tool) {
    setTool(tool);
}

const MarkupHistory& MarkupWindow::history() const {
    return history_;
}

QImage MarkupWindow::flattened() const {
    return MarkupRenderer::flatten(picture_, history_.current());
}

// Applies `change` to the first of these that exists: the text being edited, the selected mark,
// the current tool. The result goes to the canvas and to storeStyle under the kind it belongs to.
void MarkupWindow::changeStyle(const std::function<void(MarkupStyle&)>& change) {
    const MarkupMark* selected =
        canvas_->selectedMark() ? history_.current().find(*canvas_->selectedMark()) : nullptr;
    MarkupTool kind = tool_;
    MarkupStyle style = style_;
    if (canvas_->editedStyle()) {
        kind = MarkupTool::text;
        style = *canvas_->editedStyle();
    } else if (selected != nullptr && markupToolHasStyle(selected->kind)) {
        kind = selected->kind;
        style = selected->style;
    } else if (!markupToolHasStyle(tool_)) {
        return;
    }
    change(style);
    canvas_->restyleSelection(style);
    // With the arrow tool active and a rectangle selected, the new style is stored for rectangles
    // and the arrow's style_ stays as it is.
    if (kind == tool_) {
        style_ = style;
        canvas_->setStyle(style_);
    }
    if (actions_.storeStyle) {
        actions_.storeStyle(kind, style);
    }
    showStyle();
}

// Follows the same order of precedence as changeStyle, so the bar shows the style that a click on
// it would change.
void MarkupWindow::showStyle() {
    const MarkupMark* selected =
        canvas_->selectedMark() ? history_.current().find(*canvas_->selectedMark()) : nullptr;
    if (canvas_->editedStyle()) {
        toolBar_->setMarkStyle(*canvas_->editedStyle(), true);
    } else if (selected != nullptr && markupToolHasStyle(selected->kind)) {
        toolBar_->setMarkStyle(selected->style, true);
    } else {
        toolBar_->setMarkStyle(style_, markupToolHasStyle(tool_));
    }
}

void MarkupWindow::historyMoved() {
    toolBar_->setHistoryState(history_.canUndo(), history_.canRedo());
    showStyle();
}

void MarkupWindow::chooseFirstStepNumber() {
    canvas_->finishTextEdit();
    if (!actions_.askFirstStepNumber) {
        return;
    }
    const std::optional<int> first = actions_.askFirstStepNumber(history_.current().stepStart());
    // No number means no change, and no undo step is added.
    if (!first) {
        return;
    }
    // A copy is changed and committed, which makes the new start a step that can be undone.
    MarkupDocument renumbered = history_.current();
    renumbered.setStepStart(*first);
    history_.commit(std::move(renumbered));
    canvas_->followHistory();
    historyMoved();
}

void MarkupWindow::undo() {
    canvas_->finishTextEdit();
    if (history_.undo()) {
        canvas_->followHistory();
        historyMoved();
    }
}

void MarkupWindow::redo() {
    canvas_->finishTextEdit();
    if (history_.redo()) {
        canvas_->followHistory();
        historyMoved();
    }
}

void MarkupWindow::copy() {
    // A tool bar click leaves the text editor its focus: end the edit first so
    // what was typed is copied too.
    canvas_->finishTextEdit();
    if (actions_.copy) {
        actions_.copy(flattened());
    }
}

// Marks the history as saved only after the callback reports success. closeEvent uses the result
// to decide whether the window may go.
bool MarkupWindow::save() {
    canvas_->finishTextEdit();
    if (!actions_.save || !actions_.save(flattened())) {
        return false;
    }
    history_.markSaved();
    return true;
}

bool MarkupWindow::saveAs() {
    canvas_->finishTextEdit();
    if (!actions_.saveAs || !actions_.saveAs(flattened())) {
        return false;
    }
    history_.markSaved();
    return true;
}

void MarkupWindow::copyAndClose() {
    copy();
    history_.markSaved();
    // Makes closeEvent skip its question about unsaved changes.
    done_ = true;
    close();
}

void MarkupWindow::keyPressEvent(QKeyEvent* event) {
    // Keys on the number pad carry an extra modifier; without it they match the same shortcuts as
    // the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // An exact match, so Ctrl+Shift+S does not count as Ctrl+S.
    const bool control = modifiers == Qt::ControlModifier;
    const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    // Comes first so that no shortcut acts while text is being typed; otherwise a letter could
    // switch the tool.
    if (canvas_->isEditingText()) {
        QWidget::keyPressEvent(event);
    } else if (control && key == Qt::Key_Z) {
        undo();
    } else if ((controlShift && key == Qt::Key_Z) || (control && key == Qt::Key_Y)) {
        redo();
    } else if (control && key == Qt::Key_0) {
        canvas_->zoomToFit();
    } else if (control && key == Qt::Key_1) {
        canvas_->zoomToActualSize();
    } else if (control && key == Qt::Key_C) {
        copy();
    } else if (control && key == Qt::Key_S) {
        save();
    } else if (controlShift && key == Qt::Key_S) {
        saveAs();
    } else if (isReturn(event) && modifiers == Qt::NoModifier) {
        if (tool_ == MarkupTool::crop) {
            // The crop is kept; Enter only leaves the crop tool.
            setTool(toolBeforeCrop_);
        } else {
            copyAndClose();
        }
    } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        canvas_->removeSelection();
    } else if (key == Qt::Key_Escape) {
        // With something selected, Escape only clears the selection; it closes the window once
        // clearSelection has nothing to report.
        if (!canvas_->clearSelection()) {
            close();
        }
    } else if (const auto chosen = markupToolForKey(key);
               chosen && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        setTool(*chosen);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void MarkupWindow::closeEvent(QCloseEvent* event) {
    // Must come before the check, so that text just typed counts as a change.
    canvas_->finishTextEdit();
    if (!done_ && history_.isModified()) {
        // Without a callback to ask, the answer is cancel, which keeps a modified window open.
        const CloseAnswer answer =
            actions_.askBeforeClosing ? actions_.askBeforeClosing() : CloseAnswer::cancel;
        // save() runs only when that was the answer, and if it fails the window stays open with
        // its changes.
        const bool mayClose =
            answer == CloseAnswer::discard || (answer == CloseAnswer::save && save());
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    event->accept();
    announceClosed();
}

void MarkupWindow::announceClosed() {
    if (!closedAnnounced_) {
        // Set before the signal, so that a slot that destroys the window does not announce it
        // again through the destructor.
        closedAnnounced_ = true;
        emit closed();
    }
}
