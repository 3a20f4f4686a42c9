#pragma once

#include <QWidget>

class OnboardingGlow;

// The last onboarding page: a green success mark on a glow, the news that
// the program is running, and the shortcut once more as small key caps.
class ReadyPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int glowDiameter = 120;
    static constexpr int markSize = 54;

    explicit ReadyPage(QWidget* parent = nullptr);

    OnboardingGlow* successMark() const { return successMark_; }

private:
    OnboardingGlow* successMark_;
};
