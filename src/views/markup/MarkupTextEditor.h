#pragma once

#include <QPlainTextEdit>

// The in-place editor of a text mark: frameless and see-through over the
// canvas, growing with what is typed; the canvas frames it. Escape or leaving it ends the edit.
class MarkupTextEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MarkupTextEditor(QWidget* parent = nullptr);

    // The font and colour the mark will be drawn with, at the view's scale.
    void setLook(const QFont& font, const QColor& colour);

signals:
    // The edit ended; emitted once.
    void finished();
    // It grew or shrank with its text.
    void resized();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToText();
    void finish();

    bool finished_ = false;
};
