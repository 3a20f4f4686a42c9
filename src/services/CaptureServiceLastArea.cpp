// Taking the last Area capture's area again.
#include <QFile>
#include <QRegion>
#include <QtDebug>

#include "models/ScreenArea.h"
#include "platform/Notifications.h"
#include "platform/Screens.h"
#include "services/CaptureFailureReport.h"
#include "services/CaptureService.h"
#include "services/SettingsStore.h"

namespace {

// The tool writes one short line; anything longer is not its file.
constexpr qint64 longestSelectionFile = 64;

}  // namespace

// Both fallbacks go through captureNow(), so a text capture stays a text capture when the user has
// to select the area again.
void CaptureService::captureLastArea(Output output) {
    const std::optional<QRect> area = settingsStore_.lastCaptureArea();
    if (!area) {
        captureNow(CaptureMode::area, output);
        return;
    }
    if (!liesOnTheScreens(*area)) {
        const QString body =
            QStringLiteral(
                "The last area (%1) no longer lies on the screens. Select the area again.")
                .arg(ScreenArea::toText(*area));
        qWarning("Clipwren: %s", qPrintable(body));
        platform_.notifications.notify(
            {QStringLiteral("Last area not captured"), body, QString(), {}});
        captureNow(CaptureMode::area, output);
        return;
    }
    toolbarDelay_ = std::chrono::seconds(0);
    setSelectedMode(CaptureMode::area);
    hideToolbarImmediately();
    dismissOverlays();
    beginSystemCapture(captureToolArguments(CaptureMode::area) +
                           QStringList{QStringLiteral("--region"), ScreenArea::toText(*area)},
                       CaptureMode::area, output);
}

// The frames are merged first, so an area across two adjoining screens passes: with frames at x 0
// to 1919 and 1920 to 3839, a 400 wide area from x 1800 is covered. An area reaching into a gap
// loses that part in the intersection and fails. Emptiness is tested apart, as an empty area would
// equal its own empty intersection.
bool CaptureService::liesOnTheScreens(const QRect& area) const {
    QRegion screens;
    for (const QRect& frame : platform_.screens.areaCaptureFrames()) {
        screens += frame;
    }
    return !area.isEmpty() && screens.intersected(area) == QRegion(area);
}

std::optional<QRect> CaptureService::readSelectionFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Asking for one byte past the limit shows that a file is too long without reading all of it:
    // 64 bytes pass, 65 do not.
    const QByteArray line = file.read(longestSelectionFile + 1);
    if (line.size() > longestSelectionFile) {
        return std::nullopt;
    }
    return ScreenArea::fromText(QString::fromLatin1(line));
}
