#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "ScreenshotFile.h"

class ClipwrenProcess;
class DesktopDriver;
class TestHome;
class VirtualDesktop;

// Times the real clipwren binary, with the capture tool beside it, on a 4K
// virtual desktop whose wallpaper is a busy screenshot: a click on the
// toolbar's Screen button until the file is saved and the clipboard offers
// it, and until the preview card is mapped, each against maim and scrot alone
// in the same run (and clipwren-capture alone, to show where the time goes);
// the app's resident memory idle and after ten captures; and how soon the
// toolbar is mapped after Super+Shift+S and after starting clipwren again,
// beside the time xdotool itself takes to press a key.
// It owns the desktop and the app for the length of the run.
class DesktopCaptureBenchmark {
public:
    static constexpr int captures = 10;
    static constexpr int peerRuns = 5;
    static constexpr double fileTarget = 0.10;     // × maim alone
    static constexpr double cardTarget = 0.12;     // × maim alone
    static constexpr double memoryTargetMiB = 40;  // over idle, after ten captures
    static constexpr int toolbarRuns = 5;

    // Measures and returns the report to print; a single line saying why
    // when a program it needs is missing.
    static QString run(const ScreenshotFile& wallpaper);

private:
    struct CaptureTimes {
        double fileAndClipboardMs = 0;
        double cardMs = 0;
    };

    DesktopCaptureBenchmark(const TestHome& home, const VirtualDesktop& desktop,
                            const DesktopDriver& driver, ClipwrenProcess& app);

    QString measure();
    // What is missing to run at all, or empty.
    static QString missingPrerequisite();
    // A peer's run from start to exit, with the file written; none on failure.
    std::optional<double> timePeer(const QString& program, const QStringList& arguments) const;
    // One Screen capture from the toolbar, timed from the button's release.
    std::optional<CaptureTimes> timeAppCapture(QString* error);
    // How to bring the toolbar up.
    enum class ToolbarTrigger { shortcut, launchAgain };
    // From the trigger until the toolbar is mapped; the toolbar is closed again.
    std::optional<double> timeToolbar(ToolbarTrigger trigger, QString* error);
    bool clipboardOffersPng() const;
    QStringList savedFiles() const;
    qint64 appResidentBytes() const;

    const TestHome& home_;
    const VirtualDesktop& desktop_;
    const DesktopDriver& driver_;
    ClipwrenProcess& app_;
    QString clipboardFiller_;
};
