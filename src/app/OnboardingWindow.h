#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/Screens.h"

class FloatingPanel;
class OnboardingView;
class PanelWindowHints;
class Scheduler;

// The floating panel that hosts the onboarding view: where it opens, how it
// fades in when shown and out before it closes. Owns no state of the flow;
// the view inside keeps the page and records completion.
class OnboardingWindow {
public:
    static constexpr int width = 640;
    static constexpr int height = 500;
    static constexpr std::chrono::milliseconds fadeInDuration{350};
    static constexpr std::chrono::milliseconds fadeOutDuration{250};
    static inline const QString title = QStringLiteral("Clipwren Onboarding");

    // Centred in the work area of the screen the user looks at.
    static QRect frame(const std::optional<ScreenGeometry>& screen);
    // A new, still hidden and fully transparent panel at the floating level.
    static FloatingPanel* makePanel(const QRect& frame, PanelWindowHints& hints);
    static void fadeIn(FloatingPanel& panel);
    // Fades the panel out, then runs `closed` (unless the panel is gone).
    static void fadeOut(FloatingPanel& panel, Scheduler& scheduler, std::function<void()> closed);
};
