#pragma once

#include <QWidget>

#include "views/common/Palette.h"

class SymbolLabel;
class TextBlock;
class TextLine;

// The top of most onboarding pages: the page's symbol large and thin in the
// page's colour, its title below, and a subtitle in the secondary colour.
class OnboardingPageHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 40;
    static constexpr int spaceBelowSymbol = 28;
    static constexpr int spaceBelowTitle = 8;

    OnboardingPageHeader(const QString& symbol, Palette::Colour colour, const QString& title,
                         const QString& subtitle, QWidget* parent = nullptr);

    SymbolLabel* symbol() const { return symbol_; }
    TextLine* title() const { return title_; }
    TextBlock* subtitle() const { return subtitle_; }

private:
    SymbolLabel* symbol_;
    TextLine* title_;
    TextBlock* subtitle_;
};
