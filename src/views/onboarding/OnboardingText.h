#pragma once

#include <QString>

class TextBlock;
class TextLine;

// The texts the onboarding pages share: page titles in the bold rounded face
// and subtitles in the secondary colour, centred line by line.
class OnboardingText {
public:
    static constexpr int titlePixelSize = 26;
    // The welcome and ready pages greet with a larger title.
    static constexpr int largeTitlePixelSize = 28;
    static constexpr int subtitlePixelSize = 14;
    // Extra space between the lines of a subtitle of two lines.
    static constexpr int subtitleLineSpacing = 3;

    static TextLine* title(const QString& text, int pixelSize = titlePixelSize);
    static TextBlock* subtitle(const QString& text);
};
