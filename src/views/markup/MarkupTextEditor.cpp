/*
 * Keeps a borderless plain text editor exactly as large as its text and reports the end of the
 * edit. Each text change and each setLook runs fitToText, whose resize leads through resizeEvent
 * to the resized signal. Escape and loss of focus both end in finish, where finished_ lets the
 * signal out once.
 */
#include "views/markup/MarkupTextEditor.h"

#include <QKeyEvent>
#include <QTextDocument>
#include <QtMath>
#include <algorithm>

MarkupTextEditor::MarkupTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QPlainTextEdit::textChanged, this, &MarkupTextEditor::fitToText);
}

void MarkupTextEditor::setLook(const QFont& font, const QColor& colour) {
    setFont(font);
    document()->setDefaultFont(font);
    QPalette look = palette();
    look.setColor(QPalette::Text, colour);
    setPalette(look);
    // See-through, so the picture shows under the text being written.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1;"
                                 " border: none; }")
                      .arg(colour.name(QColor::HexArgb)));
    fitToText();
}

void MarkupTextEditor::fitToText() {
    const QFontMetricsF metrics(font());
    // Two Ms are the least width, so an empty editor still shows a place to type.
    qreal widest = metrics.horizontalAdvance(QStringLiteral("M")) * 2;
    const QStringList lines = toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // Three lines at a spacing of 20 give 60, and 64 with the margin below.
    const qreal tall = metrics.lineSpacing() * std::max<qsizetype>(1, lines.size());
    // Room for the caret and the dashed frame.
    resize(qCeil(widest + metrics.averageCharWidth() + 4), qCeil(tall + 4));
}

void MarkupTextEditor::keyPressEvent(QKeyEvent* event) {
    // Returning without the base class leaves the event accepted, so this Escape does not travel
    // on to the parent widget.
    if (event->key() == Qt::Key_Escape) {
        finish();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MarkupTextEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A popup (the context menu) takes focus for a moment only.
    if (event->reason() != Qt::PopupFocusReason) {
        finish();
    }
}

void MarkupTextEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    emit resized();
}

void MarkupTextEditor::finish() {
    if (finished_) {
        return;
    }
    // Set before the signal: a slot that hides the editor can bring on focusOutEvent and so a
    // second call.
    finished_ = true;
    emit finished();
}
