#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>
#include <optional>

#include "models/markup/MarkupStyle.h"
#include "models/markup/MarkupTool.h"

class MarkupBarButton;
class MarkupPopupButton;
class QAbstractButton;
class QAction;
class QMenu;
class QSpacerItem;

// The row above the canvas: the tools, the eight colours and a custom one,
// the three stroke sizes, undo and redo, and Copy and Save on the right. It
// shows what it is told and says what the user chose; the window acts.
//
// On a narrow bar the colours, and below that the sizes, fold into one button
// each that opens them as a menu, so the bar fits a small screen with every
// choice still in reach; the tools, undo, redo, Copy and Save always show.
class MarkupToolBar : public QWidget {
    Q_OBJECT

public:
    explicit MarkupToolBar(QWidget* parent = nullptr);

    void setTool(MarkupTool tool);
    // Shows the colour and size; `enabled` is false for tools without style.
    void setMarkStyle(const MarkupStyle& style, bool enabled);
    void setHistoryState(bool canUndo, bool canRedo);

    QAbstractButton* toolButton(MarkupTool tool) const;
    // The palette's swatches in MarkupStyle::paletteColors() order.
    QAbstractButton* swatchButton(int index) const;
    QAbstractButton* customColourButton() const;
    QAbstractButton* sizeButton(MarkupStrokeSize size) const;
    QAbstractButton* undoButton() const;
    QAbstractButton* redoButton() const;
    QAbstractButton* copyButton() const;
    QAbstractButton* saveButton() const;
    // The buttons the colours and the sizes fold into, and their menus. The
    // menus' actions follow the order of the buttons they stand for; the
    // colours end with the custom one.
    QAbstractButton* colourMenuButton() const;
    QMenu* colourMenu() const;
    QAbstractButton* sizeMenuButton() const;
    QMenu* sizeMenu() const;

    // The width with everything folded that can fold.
    QSize minimumSizeHint() const override;

signals:
    void toolChosen(MarkupTool tool);
    void colourChosen(const QColor& colour);
    void sizeChosen(MarkupStrokeSize size);
    void undoRequested();
    void redoRequested();
    void copyRequested();
    void saveRequested();
    void saveAsRequested();
    void firstStepNumberRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Fold { none, colours, coloursAndSizes };

    static int groupGapWidth(Fold fold);

    void addGroupGap();
    void addTools();
    void addColours();
    void addColourMenu();
    void addSizes();
    void addSizeMenu();
    void chooseCustomColour();
    void showChosenColour();
    bool isShown(const QWidget* widget, Fold fold) const;
    int widthNeeded(Fold fold) const;
    void fold(Fold fold);

    QList<QSpacerItem*> groupGaps_;
    // Starts unknown so the constructor's first fold applies.
    std::optional<Fold> fold_;
    QMap<MarkupTool, MarkupBarButton*> toolButtons_;
    QList<MarkupBarButton*> swatches_;
    MarkupBarButton* customColour_ = nullptr;
    MarkupPopupButton* colourMenuButton_ = nullptr;
    QList<QAction*> colourActions_;
    QMap<MarkupStrokeSize, MarkupBarButton*> sizeButtons_;
    MarkupPopupButton* sizeMenuButton_ = nullptr;
    QMap<MarkupStrokeSize, QAction*> sizeActions_;
    MarkupBarButton* undo_ = nullptr;
    MarkupBarButton* redo_ = nullptr;
    MarkupBarButton* copy_ = nullptr;
    MarkupBarButton* save_ = nullptr;
    QColor colour_;
    MarkupStrokeSize size_ = MarkupStrokeSize::medium;
};
