/*
 * Measures the real program from outside: it clicks the toolbar on a virtual desktop and watches
 * for the saved file, the clipboard offer and the preview window. run() builds the home, desktop
 * and app, then measure() takes idle memory, the captures, memory again and finally the toolbar
 * openings. In the early captures the peer tools run just before the app, so their times can be
 * compared. Each timing helper returns nothing on failure, which ends the measurement with a
 * message in place of the report. Clipboard, windows and files carry over between captures, so a
 * capture first waits for the old card to go and replaces the clipboard's content.
 */
#include "DesktopCaptureBenchmark.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <thread>

#include "e2e/ClipwrenProcess.h"
#include "e2e/DesktopDriver.h"
#include "e2e/Polling.h"
#include "e2e/TestHome.h"
#include "e2e/VirtualDesktop.h"

using namespace std::chrono_literals;

namespace {

// Looked for beside the app's binary, so the tool and the app come from the same build folder.
QString captureTool() {
    return QFileInfo(QStringLiteral(CLIPWREN_BINARY)).absolutePath() +
           QStringLiteral("/clipwren-capture");
}

const QSize screenSize(3840, 2160);
const QString toolbarTitle = QStringLiteral("^Clipwren Capture$");
const QString previewTitle = QStringLiteral("^Clipwren Preview$");
// The Screen button's centre inside the toolbar panel: the content is centred
// in the 440 x 70 panel and the three 118 x 40 buttons sit 6 inside it, 4 apart.
constexpr QPoint screenButtonOffset(33 + 6 + 2 * (118 + 4) + 118 / 2, 9 + 6 + 40 / 2);
constexpr double mebibyte = 1024.0 * 1024.0;
// Separates a busy wallpaper from a plain background by the size of maim's PNG: below 1,000,000
// bytes the run is given up, as its times would be those of an easy picture.
constexpr qint64 wallpaperMinimumPngBytes = 1000 * 1000;

// Takes its own copy to sort. The list must hold at least one value, as an empty one would be read
// at index -1.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 == 1 ? values.at(middle)
                                  : (values.at(middle - 1) + values.at(middle)) / 2;
}

// Read in nanoseconds to keep the fraction; elapsed() would round to whole milliseconds.
double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QString verdict(bool met) {
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

}  // namespace

DesktopCaptureBenchmark::DesktopCaptureBenchmark(const TestHome& home,
                                                 const VirtualDesktop& desktop,
                                                 const DesktopDriver& driver, ClipwrenProcess& app)
    : home_(home),
      desktop_(desktop),
      driver_(driver),
      app_(app),
      clipboardFiller_(home.root() + QStringLiteral("/clipboard-filler.txt")) {}

// Problems come back as a line of text, so the caller prints the answer either way. "Skipped"
// means the surroundings could not be set up, "failed" that something went wrong once the desktop
// was running. The locals are destroyed in reverse order, so the app object goes before the
// desktop and the desktop before its home.
QString DesktopCaptureBenchmark::run(const ScreenshotFile& wallpaper) {
    const QString missing = missingPrerequisite();
    if (!missing.isEmpty()) {
        return QStringLiteral("Desktop capture benchmark skipped: %1\n").arg(missing);
    }
    TestHome home;
    if (!home.isValid() || !home.markOnboardingCompleted()) {
        return QStringLiteral("Desktop capture benchmark skipped: no private home\n");
    }
    VirtualDesktop desktop(home, VirtualDesktop::Monitors::one, screenSize);
    QString error;
    if (!desktop.start(&error)) {
        return QStringLiteral("Desktop capture benchmark skipped: %1\n").arg(error);
    }
    // Every capture of the desktop is then as large and as slow to compress
    // as a real screen's. display answers 1 even when the background is set:
    // the first capture's size tells (see measure()).
    if (desktop
            .run(QStringLiteral("display"),
                 {QStringLiteral("-window"), QStringLiteral("root"), wallpaper.path})
            .exitCode < 0) {
        return QStringLiteral("Desktop capture benchmark failed: the wallpaper was not set\n");
    }
    const DesktopDriver driver(desktop);
    ClipwrenProcess app(desktop, home, QStringLiteral(CLIPWREN_BINARY));
    if (!app.start(&error)) {
        return QStringLiteral("Desktop capture benchmark failed: %1\n").arg(error);
    }
    DesktopCaptureBenchmark benchmark(home, desktop, driver, app);
    return benchmark.measure();
}

// Names the first thing that is missing; an empty string means all were found. Checked before
// anything is started, so a machine without the tools loses no time.
QString DesktopCaptureBenchmark::missingPrerequisite() {
    const QString tool = captureTool();
    if (!QFileInfo(tool).isExecutable()) {
        return tool + QStringLiteral(" is not built");
    }
    for (const char* program :
         {"Xvfb", "openbox", "xdotool", "xclip", "display", "maim", "scrot", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            return QString::fromLatin1(program) +
                   QStringLiteral(" is missing (scripts/install-deps)");
        }
    }
    return {};
}

// The order matters: idle memory has to be read before the first capture, and the second reading
// before the toolbar runs, so that the growth belongs to the captures alone.
QString DesktopCaptureBenchmark::measure() {
    QFile filler(clipboardFiller_);
    // The text that xclip later puts on the clipboard before each capture. Writing nothing counts
    // as a failure too.
    if (!filler.open(QIODevice::WriteOnly) || filler.write("not a capture") <= 0) {
        return QStringLiteral("Desktop capture benchmark failed: no scratch file\n");
    }
    filler.close();
    // Start-up work (tray icon, fonts, the first paint) is done by then.
    std::this_thread::sleep_for(3s);
    const qint64 idleBytes = appResidentBytes();

    QList<double> maim, scrot, tool, file, card;
    const QString scratch = home_.tempDirectory();
    // Peers run only in the first peerRuns passes, the app in all of them, so the medians below
    // rest on different numbers of samples.
    for (int index = 0; index < captures; ++index) {
        // The peers run between the app's captures, so all three see the same load.
        if (index < peerRuns) {
            const QString maimFile = scratch + QStringLiteral("/maim-%1.png").arg(index);
            const QString scrotFile = scratch + QStringLiteral("/scrot-%1.png").arg(index);
            const auto maimMs = timePeer(
                QStringLiteral("maim"),
                {QStringLiteral("-u"), QStringLiteral("-f"), QStringLiteral("png"), maimFile});
            const auto scrotMs = timePeer(QStringLiteral("scrot"), {scrotFile});
            // An exit code of 0 is not enough, the file must also have content. QFileInfo gives
            // size 0 for a file that does not exist, so that case is caught here as well.
            if (!maimMs || !scrotMs || QFileInfo(maimFile).size() == 0 ||
                QFileInfo(scrotFile).size() == 0) {
                return QStringLiteral("Desktop capture benchmark failed: a peer did not capture\n");
            }
            // A plain background compresses to almost nothing.
            if (index == 0 && QFileInfo(maimFile).size() < wallpaperMinimumPngBytes) {
                return QStringLiteral(
                           "Desktop capture benchmark failed: the wallpaper was not set "
                           "(maim's PNG has %1 bytes)\n")
                    .arg(QFileInfo(maimFile).size());
            }
            if (index == 0) {
                std::printf("Desktop capture: maim's PNG %.2f MB, scrot's %.2f MB\n",
                            QFileInfo(maimFile).size() / 1e6, QFileInfo(scrotFile).size() / 1e6);
            }
            // Our tool alone: what of the app's time is the grab and the encode.
            const QString toolFile = scratch + QStringLiteral("/tool-%1.png").arg(index);
            // Timed through timePeer() like maim and scrot, so process start and exit are included
            // for all three.
            const auto toolMs = timePeer(
                captureTool(), {QStringLiteral("--mode"), QStringLiteral("screen"), toolFile});
            if (!toolMs) {
                return QStringLiteral(
                    "Desktop capture benchmark failed: the tool did not capture\n");
            }
            if (index == 0) {
                std::printf("Desktop capture: clipwren-capture's PNG %.2f MB\n",
                            QFileInfo(toolFile).size() / 1e6);
            }
            // Only after the sizes have been read above. The pictures are large and nothing needs
            // them any more.
            QFile::remove(maimFile);
            QFile::remove(scrotFile);
            QFile::remove(toolFile);
            maim.append(*maimMs);
            scrot.append(*scrotMs);
            tool.append(*toolMs);
        }
        QString error;
        const auto times = timeAppCapture(&error);
        // One failed capture ends the whole benchmark, so the medians never cover a partial
        // series. The message counts captures from 1 and adds the app's log.
        if (!times) {
            return QStringLiteral("Desktop capture benchmark failed at capture %1: %2\n%3")
                .arg(index + 1)
                .arg(error, app_.log());
        }
        file.append(times->fileAndClipboardMs);
        card.append(times->cardMs);
        std::fflush(stdout);
    }
    // The last card goes by itself; then the app is as it stays between captures.
    e2e::waitUntil([&] { return driver_.visibleWindows(previewTitle).isEmpty(); }, 15s, 100ms);
    std::this_thread::sleep_for(2s);
    const qint64 afterBytes = appResidentBytes();

    QList<double> shortcut, launch, keyPress;
    // The two ways to open the toolbar alternate with a bare key press, so all three are measured
    // under the same load.
    for (int index = 0; index < toolbarRuns; ++index) {
        QString error;
        const auto byShortcut = timeToolbar(ToolbarTrigger::shortcut, &error);
        const auto byLaunch = timeToolbar(ToolbarTrigger::launchAgain, &error);
        // A key nobody listens for: what xdotool alone costs.
        const auto press =
            timePeer(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")});
        // When both toolbar timings worked, error is still empty, and it must have been the bare
        // key press that failed.
        if (!byShortcut || !byLaunch || !press) {
            return QStringLiteral("Desktop capture benchmark failed: %1\n%2")
                .arg(error.isEmpty() ? QStringLiteral("xdotool did not run") : error, app_.log());
        }
        shortcut.append(*byShortcut);
        launch.append(*byLaunch);
        keyPress.append(*press);
    }

    const double maimMs = median(maim);
    const double scrotMs = median(scrot);
    const double fileMs = median(file);
    const double cardMs = median(card);
    // Negative when the app holds less memory after the captures than before them.
    const double growthMiB = (afterBytes - idleBytes) / mebibyte;
    QString report;
    report += QStringLiteral(
                  "\nDesktop capture, real binary on a %1x%2 virtual screen with a busy wallpaper "
                  "(medians: %3 app captures, %4 runs of each peer)\n")
                  .arg(screenSize.width())
                  .arg(screenSize.height())
                  .arg(captures)
                  .arg(peerRuns);
    report +=
        QStringLiteral("  maim -u -f png alone                 %1 ms\n").arg(maimMs, 7, 'f', 1);
    report +=
        QStringLiteral("  scrot alone                          %1 ms\n").arg(scrotMs, 7, 'f', 1);
    report += QStringLiteral("  clipwren-capture --mode screen alone %1 ms  = %2 x maim\n")
                  .arg(median(tool), 7, 'f', 1)
                  .arg(median(tool) / maimMs, 0, 'f', 2);
    // Sets one app time against both peers, but judges it by maim alone. With maim at 200 ms and
    // scrot at 400 ms, 300 ms prints as 1.50 x maim and 0.75 x scrot, and a target of 1.5 is just
    // met. Each arg() fills the lowest marker left, so the calls must keep this order.
    const auto line = [&](const char* what, double ms, double target) {
        return QStringLiteral("  %1 %2 ms  = %3 x maim, %4 x scrot  (target <= %5 x maim: %6)\n")
            .arg(QString::fromLatin1(what), -36)
            .arg(ms, 7, 'f', 1)
            .arg(ms / maimMs, 0, 'f', 2)
            .arg(ms / scrotMs, 0, 'f', 2)
            .arg(target, 0, 'f', 2)
            .arg(verdict(ms <= target * maimMs));
    };
    report += line("click -> file saved + clipboard", fileMs, fileTarget);
    report += line("click -> preview card mapped", cardMs, cardTarget);
    // An idle figure of 0 means the memory could not be read, so the target then counts as not met
    // whatever the growth.
    report += QStringLiteral(
                  "  resident memory: idle %1 MiB, after %2 captures %3 MiB (+%4 MiB; target <= "
                  "+%5 MiB: %6)\n")
                  .arg(idleBytes / mebibyte, 0, 'f', 1)
                  .arg(captures)
                  .arg(afterBytes / mebibyte, 0, 'f', 1)
                  .arg(growthMiB, 0, 'f', 1)
                  .arg(memoryTargetMiB, 0, 'f', 0)
                  .arg(verdict(idleBytes > 0 && growthMiB <= memoryTargetMiB));
    report += QStringLiteral(
                  "  Super+Shift+S -> toolbar mapped      %1 ms  (xdotool pressing a key alone: "
                  "%2 ms)\n")
                  .arg(median(shortcut), 7, 'f', 1)
                  .arg(median(keyPress), 0, 'f', 1);
    report += QStringLiteral("  clipwren again -> toolbar mapped     %1 ms\n")
                  .arg(median(launch), 7, 'f', 1);
    return report;
}

// Times from the trigger until the toolbar is visible, then closes it again. The time includes
// starting the helper process that presses the key or launches the app, which is why the report
// shows a bare key press next to the shortcut. On failure it returns nothing and fills error.
std::optional<double> DesktopCaptureBenchmark::timeToolbar(ToolbarTrigger trigger, QString* error) {
    QElapsedTimer timer;
    timer.start();
    if (trigger == ToolbarTrigger::shortcut) {
        driver_.pressKey(QStringLiteral("super+shift+s"));
    } else if (app_.launchAgain() != 0) {
        *error = QStringLiteral("clipwren could not be started again");
        return std::nullopt;
    }
    if (!e2e::waitUntil([&] { return driver_.visibleWindow(toolbarTitle).has_value(); }, 10s,
                        1ms)) {
        *error = QStringLiteral("no toolbar appeared");
        return std::nullopt;
    }
    // Read before Escape is sent, so closing is not part of the result.
    const double ms = elapsedMs(timer);
    driver_.pressKey(QStringLiteral("Escape"));
    // The toolbar must be gone before the next run, or that run would find the old window at once
    // and report a time far too short.
    if (!e2e::waitUntil([&] { return !driver_.visibleWindow(toolbarTitle).has_value(); }, 10s,
                        10ms)) {
        *error = QStringLiteral("Escape did not close the toolbar");
        return std::nullopt;
    }
    return ms;
}

// Measures the whole run of a program on the virtual desktop, from launch to exit. A non-zero exit
// gives no time at all, so a tool that fails quickly cannot pass as a fast one.
std::optional<double> DesktopCaptureBenchmark::timePeer(const QString& program,
                                                        const QStringList& arguments) const {
    QElapsedTimer timer;
    timer.start();
    const VirtualDesktop::ToolResult result = desktop_.run(program, arguments);
    const double ms = elapsedMs(timer);
    return result.exitCode == 0 ? std::optional<double>(ms) : std::nullopt;
}

// Takes one capture by a real click and returns two times counted from that same click. Waiting
// for the old card, filling the clipboard and opening the toolbar all come before the timer
// starts.
std::optional<DesktopCaptureBenchmark::CaptureTimes> DesktopCaptureBenchmark::timeAppCapture(
    QString* error) {
    // One card at a time, so the new one is the only one there.
    if (!e2e::waitUntil([&] { return driver_.visibleWindows(previewTitle).isEmpty(); }, 15s,
                        100ms)) {
        *error = QStringLiteral("the previous preview card stayed");
        return std::nullopt;
    }
    // Another client takes the clipboard, so the capture's offer is a change.
    desktop_.run(QStringLiteral("xclip"),
                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                  clipboardFiller_});
    // Checks that the filler really took over. With the previous capture still on offer, the
    // clipboard wait below would succeed without the new one.
    if (clipboardOffersPng()) {
        *error = QStringLiteral("the clipboard still offered a PNG");
        return std::nullopt;
    }
    // Files of earlier captures stay in the folder, so a new one is recognised by a higher count.
    const qsizetype filesBefore = savedFiles().size();

    if (app_.launchAgain() != 0) {
        *error = QStringLiteral("the toolbar could not be opened");
        return std::nullopt;
    }
    std::optional<DesktopDriver::WindowId> toolbar;
    // The lambda leaves the window it found in toolbar, which stays empty on timeout, so the
    // answer of the wait itself is not needed.
    e2e::waitUntil([&] {
        toolbar = driver_.visibleWindow(toolbarTitle);
        return toolbar.has_value();
    });
    const std::optional<QRect> geometry =
        toolbar ? driver_.geometry(*toolbar) : std::optional<QRect>();
    // Covers both a toolbar that never appeared and one whose position could not be read.
    if (!geometry) {
        *error = QStringLiteral("no toolbar appeared");
        return std::nullopt;
    }
    // Past its fade-in, as under a user's hand.
    std::this_thread::sleep_for(500ms);
    // The offset comes to x = 33 + 6 + 244 + 59 = 342 and y = 9 + 6 + 20 = 35 from the panel's top
    // left corner. The third button spans x 283 to 401, which leaves the same 39 to the right edge
    // as there is on the left.
    driver_.movePointer(geometry->topLeft() + screenButtonOffset);
    driver_.pressButton();

    // The button acts on its release: the click is complete from here.
    QElapsedTimer timer;
    timer.start();
    driver_.releaseButton();
    CaptureTimes times;
    if (!e2e::waitUntil([&] { return savedFiles().size() > filesBefore; }, 30s, 2ms)) {
        *error = QStringLiteral("no file was saved");
        return std::nullopt;
    }
    // The clipboard is served before the save, so this mostly confirms it.
    if (!e2e::waitUntil([&] { return clipboardOffersPng(); }, 10s, 1ms)) {
        *error = QStringLiteral("the clipboard never offered the capture");
        return std::nullopt;
    }
    // The later of the two events counts, as the file is awaited first and the clipboard after it.
    times.fileAndClipboardMs = elapsedMs(timer);
    if (!e2e::waitUntil([&] { return !driver_.visibleWindows(previewTitle).isEmpty(); }, 10s,
                        1ms)) {
        *error = QStringLiteral("no preview card was mapped");
        return std::nullopt;
    }
    // Also counted from the click, not from the file: 250 ms for the file and 310 ms here mean the
    // card was seen 60 ms later. The card is looked for only after the file and clipboard, so this
    // is never the smaller of the two.
    times.cardMs = elapsedMs(timer);
    return times;
}

// Asks the clipboard's owner for its list of formats and not for the picture, so polling transfers
// no image data. The list has one format on each line and the name must match a whole line. A
// failed xclip counts as no PNG.
bool DesktopCaptureBenchmark::clipboardOffersPng() const {
    const VirtualDesktop::ToolResult targets =
        desktop_.run(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                      QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")});
    return targets.exitCode == 0 &&
           targets.output.split(QLatin1Char('\n')).contains(QStringLiteral("image/png"));
}

// Lists the PNG files in the private home. A folder that does not exist yet gives an empty list,
// so the count before the first capture is simply 0.
QStringList DesktopCaptureBenchmark::savedFiles() const {
    return QDir(home_.home() + QStringLiteral("/Desktop/Clipwren"))
        .entryList({QStringLiteral("*.png")}, QDir::Files);
}

// Reads the resident size from the kernel's status file for the process. A line with 26624 kB
// gives 26624 * 1024 = 27262976 bytes, which the report prints as 26.0 MiB. The answer is 0 when
// the file cannot be opened or has no such line, for instance because the app has ended.
qint64 DesktopCaptureBenchmark::appResidentBytes() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(app_.processId()));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // "VmRSS:     26624 kB"
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return 0;
}
