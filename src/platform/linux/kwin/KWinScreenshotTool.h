#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/CaptureTool.h"
#include "platform/linux/portal/FrozenAreaCaptures.h"

class KWinScreenshotRequest;

// Screenshots on KDE Plasma straight from KWin (org.kde.KWin.ScreenShot2):
// no dialog, raw pixels at the screens' own resolution. KWin grants this only
// to programs whose installed menu entry asks for it; until it refuses, every
// capture goes this way, and from its first refusal on (a build run from its
// folder, an entry edited away) every capture goes through `fallback`, the
// desktop portal.
//
// Answers the capture program's command line with its exit statuses: Screen
// takes the screen KWin counts as active (the one under the pointer); Area
// takes all screens and lets the user pick an area on that frozen picture;
// Window lets KWin's own picker choose the window, frame included.
class KWinScreenshotTool final : public QObject, public CaptureTool {
    Q_OBJECT

public:
    struct Timeouts {
        // Screen and Area: KWin answers at once.
        std::chrono::milliseconds withoutPicker;
        // Window waits on the user's pick.
        std::chrono::milliseconds withPicker;
    };
    // 30 s without a picker, 5 min with one.
    static Timeouts defaultTimeouts();

    KWinScreenshotTool(
        QDBusConnection bus, CaptureTool& fallback, Timeouts timeouts = defaultTimeouts(),
        FrozenAreaCaptures::Selection areaSelection = FrozenAreaCaptures::overlaySelection(),
        QObject* parent = nullptr);
    ~KWinScreenshotTool() override;

    Launch launch(const QStringList& arguments, Completion completion) override;
    void terminateAll() override;

    // Whether KWin has refused us, so the portal takes the screenshots.
    bool fallenBack() const { return fallenBack_; }

private:
    void fallBack(const QString& why);

    QDBusConnection bus_;
    CaptureTool& fallback_;
    Timeouts timeouts_;
    FrozenAreaCaptures areas_;
    std::vector<std::unique_ptr<KWinScreenshotRequest>> requests_;
    bool fallenBack_ = false;
};
