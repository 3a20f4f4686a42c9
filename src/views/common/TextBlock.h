#pragma once

#include <QWidget>

#include "views/common/Palette.h"

// A few lines of text, each centred, in one of the palette's text levels and
// with extra space between the lines. Lines break only where the text has a
// line break, so a page's wording keeps the shape it was written in.
class TextBlock : public QWidget {
    Q_OBJECT

public:
    explicit TextBlock(const QString& text = {},
                       Palette::TextLevel level = Palette::TextLevel::primary,
                       qreal extraLineSpacing = 0, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    Palette::TextLevel level() const { return level_; }
    qreal extraLineSpacing() const { return extraLineSpacing_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList lines() const;

    QString text_;
    Palette::TextLevel level_;
    qreal extraLineSpacing_;
};
