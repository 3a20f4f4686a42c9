#pragma once

#include <QWidget>

#include "views/common/Palette.h"

// A symbol from the program's table at a size and in a named colour, drawn
// at the screen's pixel ratio and the palette's theme whenever it paints.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    SymbolLabel(const QString& symbol, int size, Palette::Colour colour, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    Palette::Colour colour() const { return colour_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int size_;
    Palette::Colour colour_;
};
