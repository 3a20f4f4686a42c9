/*
 * Builds the world of a test in a fixed order: home, capture recorder, viewer, desktop, a focused
 * target window and last the app. Teardown ends the app first and the desktop last, so the app
 * still has its display while it shuts down. In between, tests act through second launches and
 * clicks, and learn the outcome by polling windows and the recorder's log. The waiting helpers
 * give an empty optional when time runs out, so callers have to check the result.
 */
#include "ClipwrenDesktopTest.h"

#include <QDir>
#include <QFile>
#include <iostream>

#include "Polling.h"

using namespace std::chrono_literals;

namespace {

const QString toolbarTitle = QStringLiteral("^Clipwren Capture$");
const QString targetTitle = QStringLiteral("clipwren-e2e-target");

// The toolbar's content (374 x 52) is centred in the 70-high, 440-wide panel
// and the buttons (118 x 40, 4 apart) sit 6 inside it.
constexpr int firstButtonLeft = 33 + 6;
// (70 - 52) / 2 = 9 above the content, just as (440 - 374) / 2 = 33 to its left.
constexpr int buttonTop = 9 + 6;
constexpr QSize buttonSize{118, 40};
constexpr int buttonSpacing = 4;

}  // namespace

ClipwrenDesktopTest::ClipwrenDesktopTest() : ClipwrenDesktopTest(VirtualDesktop::Monitors::one) {}

// Members are initialised in the order the header declares them, not the order written here: home_
// has to stay ahead of the members that take paths or references from it.
ClipwrenDesktopTest::ClipwrenDesktopTest(VirtualDesktop::Monitors monitors,
                                         QList<std::pair<QString, QString>> settings)
    : settings_(std::move(settings)),
      recorder_(home_.binDirectory(), home_.logDirectory() + QStringLiteral("/capture-tool.log"),
                QStringLiteral(CLIPWREN_CAPTURE_TOOL)),
      viewer_(home_),
      desktop_(home_, monitors),
      driver_(desktop_),
      app_(desktop_, home_, home_.installedApp()) {}

void ClipwrenDesktopTest::SetUp() {
    ASSERT_TRUE(home_.isValid());
    // The settings reach the home only on this path; a fixture that answers no starts the app
    // without them.
    if (startsWithOnboardingCompleted()) {
        ASSERT_TRUE(home_.markOnboardingCompleted(settings_));
    }
    // The app runs the capture tool that lies beside it: the recorder.
    ASSERT_TRUE(home_.installApp(QStringLiteral(CLIPWREN_BINARY)));
    ASSERT_TRUE(recorder_.isInstalled()) << "no capture tool at " CLIPWREN_CAPTURE_TOOL;
    // Every capture shows a preview whose buttons open the viewer; no test may
    // reach a real one.
    ASSERT_TRUE(viewer_.isInstalled());
    QString error;
    ASSERT_TRUE(desktop_.start(&error)) << error.toStdString();

    // An ordinary application window that has the keyboard focus.
    targetProcess_ = desktop_.launch(
        QStringLiteral("xmessage"),
        {QStringLiteral("-title"), targetTitle, QStringLiteral("-geometry"),
         QStringLiteral("640x300+160+400"), QStringLiteral("The app the user works in")},
        desktop_.environment());
    ASSERT_TRUE(e2e::waitUntil([&] {
        const auto window =
            driver_.visibleWindow(QLatin1Char('^') + targetTitle + QLatin1Char('$'));
        target_ = window.value_or(0);
        return window.has_value();
    })) << "the target window did not appear";
    // Asks again on each poll until the window is really the active one, as a single request need
    // not take effect.
    ASSERT_TRUE(e2e::waitUntil([&] {
        if (driver_.activeWindow() == target_) {
            return true;
        }
        driver_.activate(target_);
        return false;
    })) << "the target window did not get the focus";
    targetGeometry_ = driver_.geometry(target_).value_or(QRect());
    ASSERT_FALSE(targetGeometry_.isEmpty());

    ASSERT_TRUE(app_.start(&error)) << error.toStdString();
}

void ClipwrenDesktopTest::TearDown() {
    // Taken before terminate(), after which an app that was still running could not be told from
    // one that had ended early.
    const QString appState = app_.describeState();
    app_.terminate();
    if (HasFailure()) {
        std::cerr << "--- clipwren " << appState.toStdString() << "; its output ---\n"
                  << app_.log().toStdString() << "--- capture tool log ---\n"
                  << recorder_.logText().toStdString()
                  << "--- test home: " << home_.root().toStdString() << '\n';
    }
    // Still null when SetUp() stopped at an earlier assertion, since GoogleTest calls TearDown()
    // even then.
    if (targetProcess_) {
        targetProcess_->kill();
        targetProcess_->waitForFinished(2000);
    }
    desktop_.stop();
}

std::optional<DesktopDriver::WindowId> ClipwrenDesktopTest::openToolbar() {
    const std::optional<int> exitCode = app_.launchAgain();
    // An empty optional differs from 0 too, so a launch that did not end by itself fails here as
    // well.
    if (exitCode != 0) {
        ADD_FAILURE() << "the second launch did not exit with 0 (exit code "
                      << (exitCode ? std::to_string(*exitCode) : "none") << ")";
        return std::nullopt;
    }
    std::optional<DesktopDriver::WindowId> toolbar;
    e2e::waitUntil([&] {
        toolbar = visibleToolbar();
        return toolbar.has_value();
    });
    if (!toolbar) {
        ADD_FAILURE() << "no window titled \"Clipwren Capture\" appeared";
    }
    return toolbar;
}

std::optional<DesktopDriver::WindowId> ClipwrenDesktopTest::visibleToolbar() const {
    return driver_.visibleWindow(toolbarTitle);
}

// The enum value counts the buttons from the left. For window (1), x is 39 + 1 * (118 + 4) + 59 =
// 220 and y is 15 + 20 = 35, which is the middle of the 440 x 70 panel.
QPoint ClipwrenDesktopTest::buttonCentre(QRect toolbar, ToolbarButton button) {
    const int index = static_cast<int>(button);
    return toolbar.topLeft() +
           QPoint(firstButtonLeft + index * (buttonSize.width() + buttonSpacing) +
                      buttonSize.width() / 2,
                  buttonTop + buttonSize.height() / 2);
}

void ClipwrenDesktopTest::clickToolbarButton(DesktopDriver::WindowId toolbar,
                                             ToolbarButton button) {
    const std::optional<QRect> geometry = driver_.geometry(toolbar);
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(geometry.has_value());
    driver_.click(buttonCentre(*geometry, button));
}

std::optional<CaptureToolRecorder::Run> ClipwrenDesktopTest::waitForToolStart() const {
    std::optional<CaptureToolRecorder::Run> run;
    e2e::waitUntil([&] {
        const auto runs = recorder_.runs();
        if (!runs.isEmpty()) {
            run = runs.first();
        }
        return run.has_value();
    });
    return run;
}

// Looks at the first logged run only: once that has ended, a later call returns at once with the
// same run, whatever captures followed.
std::optional<CaptureToolRecorder::Run> ClipwrenDesktopTest::waitForToolEnd() const {
    std::optional<CaptureToolRecorder::Run> run;
    e2e::waitUntil(
        [&] {
            const auto runs = recorder_.runs();
            if (!runs.isEmpty() && runs.first().exitStatus) {
                run = runs.first();
            }
            return run.has_value();
        },
        20s);
    return run;
}

// Hidden and System bring in dot files and special files that a plain listing leaves out. A
// directory that does not exist gives an empty list too.
QStringList ClipwrenDesktopTest::captureFilesLeft() const {
    return QDir(home_.privateCaptureDirectory())
        .entryList({QStringLiteral("*.png"), QStringLiteral("Clipwren-*")},
                   QDir::Files | QDir::Hidden | QDir::System);
}

bool ClipwrenDesktopTest::isProcessAlive(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The state follows the command name in parentheses; a zombie has ended.
    const QByteArray text = status.readAll();
    // Searched from the end because the name may itself hold a parenthesis: in "42 (a) b) S 1" the
    // state S lies two places after the last one.
    const qsizetype afterName = text.lastIndexOf(')');
    return afterName >= 0 && text.size() > afterName + 2 && text.at(afterName + 2) != 'Z';
}
