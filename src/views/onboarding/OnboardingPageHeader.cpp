/*
 * Stacks a symbol, a title and a subtitle in one centred column. The three are built before the
 * layout, and the header keeps pointers to them so that a page can reach them through the
 * accessors.
 */
#include "views/onboarding/OnboardingPageHeader.h"

#include <QVBoxLayout>

#include "views/common/SymbolLabel.h"
#include "views/common/TextBlock.h"
#include "views/common/TextLine.h"
#include "views/onboarding/OnboardingText.h"

OnboardingPageHeader::OnboardingPageHeader(const QString& symbol, Palette::Colour colour,
                                           const QString& title, const QString& subtitle,
                                           QWidget* parent)
    : QWidget(parent),
      symbol_(new SymbolLabel(symbol, symbolSize, colour, this)),
      title_(OnboardingText::title(title)),
      subtitle_(OnboardingText::subtitle(subtitle)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The texts are created without a parent; adding them to this widget's layout makes them its
    // children, which then go when it does.
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addSpacing(spaceBelowSymbol);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addSpacing(spaceBelowTitle);
    layout->addWidget(subtitle_, 0, Qt::AlignHCenter);
}
