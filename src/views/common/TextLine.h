#pragma once

#include <QWidget>

#include "views/common/Palette.h"

// One line of text in one of the palette's text levels. It picks its colour
// when it paints, so it follows a change of theme, and shortens the text
// with an ellipsis where asked instead of growing past its space.
class TextLine : public QWidget {
    Q_OBJECT

public:
    explicit TextLine(const QString& text = {},
                      Palette::TextLevel level = Palette::TextLevel::primary,
                      QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    Palette::TextLevel level() const { return level_; }
    void setLevel(Palette::TextLevel level);
    // Qt::ElideNone (the default) keeps the whole text and its width.
    Qt::TextElideMode elideMode() const { return elideMode_; }
    void setElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    Palette::TextLevel level_;
    Qt::TextElideMode elideMode_ = Qt::ElideNone;
};
