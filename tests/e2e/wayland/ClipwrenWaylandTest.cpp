/*
 * Runs each test against a fresh home and app on a Wayland desktop that the tests share. SetUp
 * prepares the home, starts the desktop if it isn't running, lets the test prepare it and only
 * then starts the app; TearDown ends the app and the other clients but leaves the desktop up for
 * the next test. The remaining methods observe the result from outside, through the app's log, the
 * saved files and command-line tools, and poll where the result arrives with a delay.
 */
#include "ClipwrenWaylandTest.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <iostream>

#include "Polling.h"

using namespace std::chrono_literals;

namespace {

// The pointer lives in a function-local static, so it is created on first use and outlasts the
// single fixture. Being a pointer, it can be emptied before the program exits.
std::unique_ptr<WaylandDesktop>& sharedDesktop() {
    static std::unique_ptr<WaylandDesktop> desktop;
    return desktop;
}

// Why the shared desktop could not start; later tests fail with the same words.
QString& desktopError() {
    static QString error;
    return error;
}

}  // namespace

// A later desktop() call creates a new object, which has to be started again before use.
void ClipwrenWaylandTest::stopDesktop() {
    sharedDesktop().reset();
}

WaylandDesktop& ClipwrenWaylandTest::desktop() {
    if (!sharedDesktop()) {
        sharedDesktop() = std::make_unique<WaylandDesktop>();
    }
    return *sharedDesktop();
}

// The environment and the adopting step are passed as functions, because the desktop may not be
// running yet when the fixture is constructed.
ClipwrenWaylandTest::ClipwrenWaylandTest()
    : recorder_(home_.binDirectory(), home_.logDirectory() + QStringLiteral("/capture-tool.log"),
                QStringLiteral(CLIPWREN_CAPTURE_TOOL)),
      viewer_(home_),
      app_(ClipwrenHost{[this] { return appEnvironment(); },
                        [](QProcess& process) { desktop().adopt(process); }},
           home_, home_.installedApp()) {}

QProcessEnvironment ClipwrenWaylandTest::appEnvironment() const {
    return desktop().environment(home_);
}

void ClipwrenWaylandTest::SetUp() {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(home_.markOnboardingCompleted());
    ASSERT_TRUE(home_.installApp(QStringLiteral(CLIPWREN_BINARY)));
    ASSERT_TRUE(recorder_.isInstalled()) << "no capture tool at " CLIPWREN_CAPTURE_TOOL;
    ASSERT_TRUE(viewer_.isInstalled());

    // A failed start is not tried again, which spares each later test the same wait. A desktop
    // that started well and ended later has left no error, so it is started anew.
    if (!desktop().isRunning() && desktopError().isEmpty()) {
        QString error;
        if (!desktop().start(&error)) {
            // An empty text means that no start has failed, so a failure without a message needs
            // some words of its own.
            desktopError() = error.isEmpty() ? QStringLiteral("unknown failure") : error;
        }
    }
    ASSERT_TRUE(desktopError().isEmpty()) << desktopError().toStdString();
    ASSERT_TRUE(desktop().isRunning()) << "the sway desktop ended:\n"
                                       << desktop().log().toStdString();

    prepareDesktop();
    // A fatal assertion inside prepareDesktop() returns only from that method, so SetUp has to
    // check for it before starting the app.
    if (HasFatalFailure()) {
        return;
    }
    QString error;
    ASSERT_TRUE(app_.start(&error)) << error.toStdString();
    desktop().clientStarted(app_.processId());
    ASSERT_TRUE(waitForLogLine(QStringLiteral("Clipwren: session ")).has_value())
        << "clipwren did not say which session it found; its output:\n"
        << app_.log().toStdString();
}

void ClipwrenWaylandTest::TearDown() {
    // Taken before terminate(), which would otherwise change the state being reported.
    const QString appState = app_.describeState();
    app_.terminate();
    desktop().endClients();
    if (HasFailure()) {
        std::cerr << "--- clipwren " << appState.toStdString() << "; its output ---\n"
                  << app_.log().toStdString() << "--- capture tool runs ---\n"
                  << recorder_.logText().toStdString() << "--- sway desktop ---\n"
                  << desktop().log().toStdString() << std::endl;
    }
}

// Each poll reads the log from its beginning, so a line written before the call is found too. The
// first matching line is returned, or nothing after 30 seconds.
std::optional<QString> ClipwrenWaylandTest::waitForLogLine(const QString& start) const {
    std::optional<QString> found;
    e2e::waitUntil(
        [&] {
            for (const QString& line : app_.log().split(QLatin1Char('\n'))) {
                if (line.startsWith(start)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        30s);
    return found;
}

// Returns full paths. A folder that doesn't exist yet gives an empty list, so this can be polled
// before the first capture.
QStringList ClipwrenWaylandTest::savedFiles() const {
    const QDir folder(home_.home() + QStringLiteral("/Desktop/Clipwren"));
    QStringList files;
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        files.append(folder.filePath(name));
    }
    return files;
}

// Failures are recorded without ending the test, so the caller may get a null image. With several
// files the count check fails, but the first file is still loaded.
QImage ClipwrenWaylandTest::waitForOneSavedImage() const {
    QStringList files;
    if (!e2e::waitUntil(
            [&] {
                files = savedFiles();
                return !files.isEmpty();
            },
            30s)) {
        ADD_FAILURE() << "no capture was saved in " << home_.home().toStdString()
                      << "/Desktop/Clipwren";
        return {};
    }
    EXPECT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // The app may still be writing it: wait until it decodes.
    QImage image;
    e2e::waitUntil(
        [&] {
            image = QImage(files.first());
            return !image.isNull();
        },
        10s);
    EXPECT_FALSE(image.isNull()) << files.first().toStdString() << " does not decode";
    return image;
}

// With "-" grim writes the PNG to its standard output. A failed run or undecodable data gives a
// null image.
QImage ClipwrenWaylandTest::grimScreenshot() const {
    const auto result = desktop().run(QStringLiteral("grim"), {QStringLiteral("-")});
    return result.exitCode == 0 ? QImage::fromData(result.output, "PNG") : QImage();
}

// The screen counts as settled once two successive screenshots are equal. With shots A, B, B the
// first poll compares B with A and goes on, and the second compares B with B and stops. After 30
// seconds without such a pair the last shot is returned and no failure is recorded.
QImage ClipwrenWaylandTest::settledScreenshot() const {
    QImage previous = grimScreenshot();
    QImage current;
    e2e::waitUntil(
        [&] {
            current = grimScreenshot();
            const bool same = !current.isNull() && current == previous;
            previous = current;
            return same;
        },
        30s, 200ms);
    return current;
}

// xdotool speaks X11, so this finds windows of X clients and not native Wayland ones. The exit
// code is not looked at: a search without a match simply yields an empty list.
QList<ClipwrenWaylandTest::WindowId> ClipwrenWaylandTest::visibleWindows(
    const QString& titlePattern) const {
    const auto result = desktop().run(QStringLiteral("xdotool"),
                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), titlePattern});
    QList<WindowId> windows;
    for (const QString& line : result.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const WindowId window = line.trimmed().toULong(&ok);
        if (ok) {
            windows.append(window);
        }
    }
    return windows;
}

// A failing wl-paste, as with an empty clipboard, counts as no types.
QStringList ClipwrenWaylandTest::clipboardTypes() const {
    const auto result = desktop().run(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")});
    if (result.exitCode != 0) {
        return {};
    }
    return result.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {

// The number after "<name>:" in xwininfo's answer.
std::optional<int> xwininfoField(const QString& text, const QString& name) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // The colon has to follow the name directly. For "Width" and the line "Width: 480", the
        // text from position 6 on is " 480", which gives 480.
        if (trimmed.startsWith(name + QLatin1Char(':'))) {
            bool ok = false;
            const int value = trimmed.mid(name.size() + 1).trimmed().toInt(&ok);
            if (ok) {
                return value;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Returns nothing if the query fails or one of the four fields is missing, as for a window that
// has closed, so no partly filled rectangle gets out.
std::optional<QRect> ClipwrenWaylandTest::windowGeometry(WindowId window) const {
    const auto result =
        desktop().run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const QString text = result.text();
    const auto x = xwininfoField(text, QStringLiteral("Absolute upper-left X"));
    const auto y = xwininfoField(text, QStringLiteral("Absolute upper-left Y"));
    const auto width = xwininfoField(text, QStringLiteral("Width"));
    const auto height = xwininfoField(text, QStringLiteral("Height"));
    if (result.exitCode != 0 || !x || !y || !width || !height) {
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height);
}

// Such a window bypasses the window manager. A failed query also gives false, so false alone
// doesn't prove that the window exists.
bool ClipwrenWaylandTest::isOverrideRedirect(WindowId window) const {
    const auto result =
        desktop().run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return result.exitCode == 0 &&
           result.text().contains(QStringLiteral("Override Redirect State: yes"));
}

// An empty result means the pictures are equal.
QString ClipwrenWaylandTest::pictureDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) {
        return QStringLiteral("the sizes differ");
    }
    // Both are brought to the same 32-bit format, so a difference in storage format alone doesn't
    // count and the rows below can be read as QRgb values.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    qsizetype count = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] != rowB[x]) {
                // The increment comes after the comparison, so this holds only for the first
                // difference, the leftmost one in the topmost differing row.
                if (count++ == 0) {
                    first = QStringLiteral("first at %1,%2: %3 instead of %4")
                                .arg(x)
                                .arg(y)
                                .arg(QColor(rowA[x]).name(), QColor(rowB[x]).name());
                }
            }
        }
    }
    // For 2x2 pictures that differ only at 1,0 this reads "1 of 4 pixels differ, first at 1,0:
    // #ff0000 instead of #000000", if the actual pixel is red and the expected one black.
    return count == 0 ? QString()
                      : QStringLiteral("%1 of %2 pixels differ, %3")
                            .arg(count)
                            .arg(qsizetype(a.width()) * a.height())
                            .arg(first);
}

// Returns the last geometry read, even when it never matched, so the caller's own comparison can
// show where the window really was.
std::optional<QRect> ClipwrenWaylandTest::settledGeometry(WindowId window, QRect expected) const {
    std::optional<QRect> geometry;
    e2e::waitUntil(
        [&] {
            geometry = windowGeometry(window);
            return geometry == expected;
        },
        10s);
    return geometry;
}

// The caller has to keep the returned process for as long as it uses the pointer, since destroying
// it ends the server.
std::unique_ptr<QProcess> ClipwrenWaylandTest::connectPointer(RfbPointer& pointer, QString* error) {
    quint16 port = 0;
    {
        // Listening on port 0 lets the system choose a free port. The block ends the probe's life,
        // which releases the port before wayvnc is told to use it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            *error = QStringLiteral("no free port on the loopback interface");
            return nullptr;
        }
        port = probe.serverPort();
    }
    auto vnc = desktop().launch(QStringLiteral("wayvnc"),
                                {QStringLiteral("127.0.0.1"), QString::number(port)},
                                desktop().environment());
    // Connecting is retried because the server needs time before it listens. The wait also ends
    // when wayvnc exits, so the state is checked again afterwards.
    const bool connected = e2e::waitUntil(
        [&] { return pointer.connectTo(port, error) || vnc->state() == QProcess::NotRunning; },
        30s);
    if (!connected || vnc->state() == QProcess::NotRunning) {
        *error = QStringLiteral("wayvnc did not serve the desktop: ") + *error;
        return nullptr;
    }
    return vnc;
}
