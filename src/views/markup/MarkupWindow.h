#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "models/markup/MarkupHistory.h"
#include "models/markup/MarkupStyle.h"
#include "models/markup/MarkupTool.h"

class MarkupCanvas;
class MarkupToolBar;
class QScreen;

// The markup window: the capture with its marks, a tool bar above it. Marks
// stay objects over the untouched picture until it is flattened for Copy or
// Save. It deletes itself when closed.
//
// Keys: the tools' letters; Delete/Backspace removes the selected mark;
// Ctrl+Z / Ctrl+Shift+Z undo and redo; Ctrl+wheel or a pinch zooms, Ctrl+0
// fits, Ctrl+1 shows 100 %; Ctrl+C copies, Ctrl+S saves, Ctrl+Shift+S saves
// as; Enter copies and closes; Escape ends an edit, then a selection, then
// closes as the close button does.
class MarkupWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString windowTitleSuffix = QStringLiteral(" — Clipwren Markup");

    enum class CloseAnswer { save, discard, cancel };

    // What the window asks of its owner. Each gets the flattened picture.
    struct Actions {
        // Puts the picture on the clipboard.
        std::function<void(const QImage&)> copy;
        // Writes it over the capture's file; true when it was written.
        std::function<bool(const QImage&)> save;
        // Asks where to write it and writes it there; true when written.
        std::function<bool(const QImage&)> saveAs;
        // Asked when the window closes with marks not saved.
        std::function<CloseAnswer()> askBeforeClosing;
        // The style a tool starts with, and where a changed one is kept.
        std::function<MarkupStyle(MarkupTool)> loadStyle;
        std::function<void(MarkupTool, const MarkupStyle&)> storeStyle;
        // Asks for the number the steps count from, given the present one;
        // nothing when the user cancelled.
        std::function<std::optional<int>(int)> askFirstStepNumber;
    };

    // `name` is the capture's name, shown in the title.
    MarkupWindow(QImage picture, const QString& name, Actions actions, QWidget* parent = nullptr);
    ~MarkupWindow() override;

    // Shows the window on the screen, sized to fit its work area, the picture
    // fitted.
    void showOn(QScreen* screen);

    MarkupTool tool() const;
    void setTool(MarkupTool tool);
    const MarkupHistory& history() const;
    // The picture as Copy and Save give it.
    QImage flattened() const;
    // Asks for the number the steps count from and renumbers them; undoable.
    void chooseFirstStepNumber();

signals:
    // Emitted once, when the window goes.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseTool(MarkupTool tool);
    // Changes the style of what the toolbar speaks for: the text being
    // written, else the selected mark, else the current tool.
    void changeStyle(const std::function<void(MarkupStyle&)>& change);
    void showStyle();
    void historyMoved();
    void undo();
    void redo();
    void copy();
    bool save();
    bool saveAs();
    void copyAndClose();
    void announceClosed();

    QImage picture_;
    Actions actions_;
    MarkupHistory history_;
    MarkupToolBar* toolBar_ = nullptr;
    MarkupCanvas* canvas_ = nullptr;
    MarkupTool tool_ = MarkupTool::arrow;
    // The tool to go back to when Enter ends a crop.
    MarkupTool toolBeforeCrop_ = MarkupTool::arrow;
    MarkupStyle style_;
    // Copied and closing: nothing is left to ask about.
    bool done_ = false;
    bool closedAnnounced_ = false;
};
