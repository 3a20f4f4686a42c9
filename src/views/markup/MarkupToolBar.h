#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>

#include "models/markup/MarkupStyle.h"
#include "models/markup/MarkupTool.h"

class MarkupBarButton;
class QAbstractButton;

// The row above the canvas: the tools, the eight colours and a custom one,
// the three stroke sizes, undo and redo, and Copy and Save on the right. It
// shows what it is told and says what the user chose; the window acts.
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

signals:
    void toolChosen(MarkupTool tool);
    void colourChosen(const QColor& colour);
    void sizeChosen(MarkupStrokeSize size);
    void undoRequested();
    void redoRequested();
    void copyRequested();
    void saveRequested();
    void saveAsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addTools();
    void addColours();
    void addSizes();
    void chooseCustomColour();

    QMap<MarkupTool, MarkupBarButton*> toolButtons_;
    QList<MarkupBarButton*> swatches_;
    MarkupBarButton* customColour_ = nullptr;
    QMap<MarkupStrokeSize, MarkupBarButton*> sizeButtons_;
    MarkupBarButton* undo_ = nullptr;
    MarkupBarButton* redo_ = nullptr;
    MarkupBarButton* copy_ = nullptr;
    MarkupBarButton* save_ = nullptr;
    QColor colour_;
};
