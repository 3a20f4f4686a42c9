/*
 * Creates text widgets with the shared font, text level and line spacing already set. They are
 * returned without a parent, so the caller must put them in a layout or otherwise own them.
 */
#include "views/onboarding/OnboardingText.h"

#include "views/common/TextBlock.h"
#include "views/common/TextLine.h"
#include "views/common/Typography.h"

TextLine* OnboardingText::title(const QString& text, int pixelSize) {
    auto* line = new TextLine(text, Palette::TextLevel::primary);
    line->setFont(Typography::roundedFont(pixelSize, QFont::Bold));
    return line;
}

TextBlock* OnboardingText::subtitle(const QString& text) {
    auto* block = new TextBlock(text, Palette::TextLevel::secondary, subtitleLineSpacing);
    block->setFont(Typography::systemFont(subtitlePixelSize));
    return block;
}
