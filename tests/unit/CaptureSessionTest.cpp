/*
 * Follows a capture session from the toolbar or a menu mode, through the delay and the run of the
 * capture tool, to its end as a picture, copied text, a cancel or a failure. The service works
 * against fakes, so a test decides when time passes, how the tool exits and which files it leaves.
 * Choosing a mode starts nothing until the scheduler is advanced past the delay, and a finished
 * tool changes nothing until the pending work runs. The checks centre on the session's state, the
 * visible panels, the key monitors, the notices and the temporary files, which must agree again
 * once a session has ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

#include "app/FloatingPanel.h"
#include "doubles/CaptureServiceHarness.h"
#include "support/CollectedWarnings.h"

namespace {

using std::chrono::milliseconds;

// Delivers the deferred deletions first, because no event loop runs here to do it and panels taken
// down would linger among the top-level widgets. Other widgets and hidden panels are left out.
QList<FloatingPanel*> visiblePanels() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<FloatingPanel*> panels;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* panel = qobject_cast<FloatingPanel*>(widget);
        if (panel && panel->isVisible()) {
            panels.append(panel);
        }
    }
    return panels;
}

// Stands in for the tool writing its picture. It returns nothing because the ASSERT macros need a
// void function; a failed save leaves this helper, not the test that called it.
void writePng(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "PNG"));
}

class CaptureSessionTest : public ::testing::Test {
protected:
    // The body runs before the harness is destroyed, so panels waiting for deletion go while the
    // service and the fakes still exist.
    ~CaptureSessionTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CaptureState::Kind state() const { return h.service.state().kind(); }
    // Chooses a mode and lets the start delay pass, so the tool runs.
    void captureWith(CaptureMode mode) {
        h.service.selectMode(mode);
        h.fakes.scheduler.advance(CaptureService::toolStartDelay);
        // The output path and arguments that tests read next come from the recorded runs, so there
        // has to be one.
        ASSERT_FALSE(h.fakes.captureTool.runs.isEmpty());
    }
    // The tool ends; its completion is delivered through the main queue.
    void finishTool(int status) {
        h.fakes.captureTool.finish(status);
        h.fakes.scheduler.runPending();
    }

    CaptureServiceHarness h;
};

// The refusal comes before anything is set up: no state change, no panel and no key monitor that
// would need removing.
TEST_F(CaptureSessionTest, StartCaptureIsRefusedBeforeOnboarding) {
    h.settings.setHasCompletedOnboarding(false);
    h.service.startCapture();
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_TRUE(visiblePanels().isEmpty());
    EXPECT_TRUE(h.fakes.keyMonitors.local.isEmpty());
}

// The onboarding check belongs to the toolbar's start. Choosing a mode directly does not pass
// through it.
TEST_F(CaptureSessionTest, AMenuModeRunsEvenBeforeOnboarding) {
    h.settings.setHasCompletedOnboarding(false);
    captureWith(CaptureMode::fullScreen);
    EXPECT_EQ(h.fakes.captureTool.runs.size(), 1);
}

TEST_F(CaptureSessionTest, StartCaptureShowsOneToolbarWithAreaSelected) {
    h.service.selectMode(CaptureMode::window);  // an earlier choice is forgotten
    h.service.startCapture();
    // A second start must not add a second toolbar or a second pair of key monitors, which the
    // counts of one below would show.
    h.service.startCapture();

    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
    EXPECT_EQ(h.service.selectedMode(), CaptureMode::area);
    const auto panels = visiblePanels();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.first(), h.service.toolbarWindow());
    EXPECT_EQ(panels.first()->windowTitle(), QStringLiteral("Clipwren Capture"));
    EXPECT_EQ(panels.first()->level(), FloatingPanel::statusLevel);
    EXPECT_EQ(panels.first()->style(), FloatingPanel::Style::nonActivating);
    EXPECT_TRUE(h.fakes.panelWindowHints.preparedPanels.contains(panels.first()));
    // Escape must reach it also where keys come only through the focus.
    EXPECT_EQ(h.fakes.panelWindowHints.panelKeys.value(panels.first()),
              PanelWindowHints::Keys::escape);
    EXPECT_EQ(h.fakes.keyMonitors.local.size(), 1);
    EXPECT_EQ(h.fakes.keyMonitors.global.size(), 1);
}

TEST_F(CaptureSessionTest, ToolbarTellsTheCompositorWhereItsOwnShadowAndGlassLie) {
    struct Case {
        bool compositor;
        bool blur;
        // The clear margins around the capsule: (440 - 374) / 2 = 33 at the sides and (70 - 52) /
        // 2 = 9 above and below. Without a value the compositor is told that there are none.
        std::optional<QMargins> extents;
        bool blurRequested;
    };
    // The capsule (374 x 52) is centred in the 440 x 70 panel.
    const Case cases[] = {
        {true, false, QMargins(33, 9, 33, 9), false},
        {true, true, QMargins(33, 9, 33, 9), true},
        // Opaque glass clipped to its shape has no clear margin and no blur.
        {false, false, std::nullopt, false},
        {false, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "compositor " << c.compositor << ", blur " << c.blur);
        // Set before the start, because the hints under test are those given for the toolbar which
        // that start opens.
        h.fakes.panelWindowHints.compositor = c.compositor;
        h.fakes.panelWindowHints.blur = c.blur;
        h.service.startCapture();

        FloatingPanel* toolbar = h.service.toolbarWindow();
        ASSERT_NE(toolbar, nullptr);
        const auto& hints = h.fakes.panelWindowHints;
        ASSERT_TRUE(hints.windowTypes.contains(toolbar));
        EXPECT_EQ(hints.windowTypes.value(toolbar), PanelWindowHints::WindowType::utility);
        // An absent entry would read as an empty optional as well, so the two cases without a
        // compositor would pass even if the toolbar had told nothing.
        ASSERT_TRUE(hints.frameExtents.contains(toolbar));
        EXPECT_EQ(hints.frameExtents.value(toolbar), c.extents);
        const QRegion blur = hints.blurRegions.value(toolbar);
        EXPECT_EQ(!blur.isEmpty(), c.blurRequested);
        if (c.blurRequested) {
            // The capsule only: not its corners, not the shadow margins.
            EXPECT_TRUE(blur.contains(QPoint(220, 35)));
            // The capsule spans x 33 to 406 and y 9 to 60. So 60 lies inside near its left end,
            // (34, 10) is one pixel in from the corner that the rounding cuts off, and 20 is in
            // the shadow margin.
            EXPECT_TRUE(blur.contains(QPoint(60, 35)));
            EXPECT_FALSE(blur.contains(QPoint(34, 10))) << "the capsule's corner is blurred";
            EXPECT_FALSE(blur.contains(QPoint(20, 35))) << "the shadow margin is blurred";
            EXPECT_EQ(blur.boundingRect(), QRect(33, 9, 374, 52));
        }
        // The next start replaces this toolbar with a new one.
    }
}

TEST_F(CaptureSessionTest, ToolbarIsCentredBelowTheTopOfTheWorkAreaOfTheMainScreen) {
    h.fakes.screens.all = {
        {QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
        {QRect(1920, 0, 2560, 1440), QRect(1920, 0, 2560, 1400)},
    };
    // The screen under the pointer counts as the main one: 3000 lies within the second screen,
    // which spans 1920 to 4479.
    h.fakes.screens.pointer = QPoint(3000, 700);

    h.service.startCapture();

    ASSERT_TRUE(h.service.toolbarWindow());
    // Half of 2560 is 1280 and half of the toolbar's 440 is 220, so it starts at 1920 + 1280 - 220
    // = 2980, and 18 below the work area's top.
    EXPECT_EQ(h.service.toolbarWindow()->geometry(), QRect(1920 + 1280 - 220, 18, 440, 70));

    h.fakes.screens.pointer = QPoint(10, 10);
    h.service.startCapture();
    // The first screen's work area starts at 32, below its panel, so the toolbar lies at 50 and
    // not at 18. The second start also shows that the position is worked out anew each time.
    EXPECT_EQ(h.service.toolbarWindow()->geometry(), QRect(960 - 220, 32 + 18, 440, 70));
}

TEST_F(CaptureSessionTest, WithoutAScreenNoToolbarAppearsButTheStateIsToolbar) {
    h.fakes.screens.all.clear();
    h.service.startCapture();
    // The state changes although nothing can be shown, so code that reads the state must not take
    // it as proof that a toolbar window exists.
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
    EXPECT_TRUE(visiblePanels().isEmpty());
}

TEST_F(CaptureSessionTest, TheTestGateStopsBeforeTheToolbar) {
    // The fake keeps names without values, so the variable's presence is what counts.
    h.fakes.environment.variables.insert(QStringLiteral("XCTestConfigurationFilePath"));
    h.service.startCapture();
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
    EXPECT_TRUE(visiblePanels().isEmpty());
    // No monitor is installed either, which keeps Escape from being watched for a toolbar that
    // never appeared.
    EXPECT_TRUE(h.fakes.keyMonitors.local.isEmpty());
}

TEST_F(CaptureSessionTest, EscapeInOurWindowsIsConsumedAndCancels) {
    h.service.startCapture();
    // The returned value says whether the key was consumed. Other keys must be passed on, or
    // typing in the application's own windows would stop working while the toolbar is up.
    EXPECT_FALSE(h.fakes.keyMonitors.pressLocal(KeyMonitors::otherKeyCode)) << "other keys pass";
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);

    EXPECT_TRUE(h.fakes.keyMonitors.pressLocal(KeyMonitors::escapeKeyCode));

    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_TRUE(visiblePanels().isEmpty());
    // Both monitors go with the toolbar. One left behind would keep reacting to Escape after the
    // session.
    EXPECT_TRUE(h.fakes.keyMonitors.local.isEmpty());
    EXPECT_TRUE(h.fakes.keyMonitors.global.isEmpty());
}

TEST_F(CaptureSessionTest, EscapeInAnotherApplicationCancels) {
    h.service.startCapture();
    h.fakes.keyMonitors.pressGlobal(KeyMonitors::otherKeyCode);
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);

    // The key is seen by the global monitor, yet the local one is removed with it in the same
    // cancel path as above, back to idle.
    h.fakes.keyMonitors.pressGlobal(KeyMonitors::escapeKeyCode);

    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_TRUE(visiblePanels().isEmpty());
    EXPECT_TRUE(h.fakes.keyMonitors.global.isEmpty());
}

TEST_F(CaptureSessionTest, WithoutAGlobalMonitorEscapeStillWorksInOurWindows) {
    // The global monitor may be unavailable. The session must still start and be cancelled through
    // the local one.
    h.fakes.keyMonitors.globalAvailable = false;
    h.service.startCapture();
    EXPECT_TRUE(h.fakes.keyMonitors.pressLocal(KeyMonitors::escapeKeyCode));
    EXPECT_EQ(state(), CaptureState::Kind::idle);
}

TEST_F(CaptureSessionTest, RunsTheToolWithTheModesArguments) {
    struct Case {
        CaptureMode mode;
        QStringList arguments;
    };
    // An area capture also tells the area it took, in a file beside the picture.
    const Case cases[] = {
        {CaptureMode::area, {"--mode", "area", "--selection-file"}},
        {CaptureMode::window, {"--mode", "window"}},
        {CaptureMode::fullScreen, {"--mode", "screen"}},
    };
    const QString directory = *h.fakes.temporaryDirectory.path();
    // The name carries an upper-case UUID, in groups of 8, 4, 4, 4 and 12 digits, so that runs do
    // not share a file.
    const QRegularExpression fileName(QStringLiteral(
        "^Clipwren-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"));
    for (const Case& c : cases) {
        // The earlier run is not ended before the next mode is chosen, so this also shows that a
        // new choice takes over the state from a tool still running.
        captureWith(c.mode);
        // A copy, so that taking an element out below leaves the recorded run as it was.
        QStringList arguments = h.fakes.captureTool.runs.last().arguments;
        const QFileInfo output(arguments.last());
        // Drops ".png", 4 characters, to get the stem that the companion files share.
        const QString base = output.filePath().chopped(4);
        if (c.mode == CaptureMode::area) {
            ASSERT_GE(arguments.size(), 4);
            EXPECT_EQ(arguments.at(3), base + QStringLiteral("-area.txt"));
            // With the selection file's path taken out, the list has the same layout for each
            // mode: the mode's own arguments, "--thumbnail", the thumbnail's path and the
            // picture's path. For an area that is 3 + 3 = 6, for a window 2 + 3 = 5.
            arguments.removeAt(3);
        }
        ASSERT_EQ(arguments.size(), c.arguments.size() + 3);
        EXPECT_EQ(arguments.mid(0, c.arguments.size()), c.arguments);
        EXPECT_EQ(output.absolutePath(), directory);
        EXPECT_TRUE(fileName.match(output.fileName()).hasMatch())
            << output.fileName().toStdString();
        // The thumbnail goes beside the picture, under the same name.
        EXPECT_EQ(arguments.at(c.arguments.size()), QStringLiteral("--thumbnail"));
        EXPECT_EQ(arguments.at(c.arguments.size() + 1), base + QStringLiteral("-thumbnail.ppm"));
        EXPECT_EQ(state(), CaptureState::Kind::capturing);
        EXPECT_EQ(h.service.state().capturingMode(), c.mode);
        EXPECT_EQ(h.service.selectedMode(), c.mode);
    }
    EXPECT_NE(h.fakes.captureTool.outputPath(0), h.fakes.captureTool.outputPath(1));
}

TEST_F(CaptureSessionTest, ChoosingAModeRemovesTheToolbarAndStartsTheToolAfterTheDelay) {
    h.service.startCapture();
    h.service.selectMode(CaptureMode::fullScreen);

    EXPECT_TRUE(visiblePanels().isEmpty()) << "gone before the tool starts";
    EXPECT_TRUE(h.fakes.keyMonitors.local.isEmpty());
    EXPECT_TRUE(h.fakes.keyMonitors.global.isEmpty());
    // Together the two steps pin the delay at exactly 150 ms: nothing at 149, the tool at 150.
    h.fakes.scheduler.advance(milliseconds(149));
    EXPECT_TRUE(h.fakes.captureTool.runs.isEmpty());
    h.fakes.scheduler.advance(milliseconds(1));
    EXPECT_EQ(h.fakes.captureTool.runs.size(), 1);
}

TEST_F(CaptureSessionTest, RefusedAccessEndsTheSessionWithoutARun) {
    h.fakes.screenCaptureAccess.preflightAnswer = false;
    h.fakes.screenCaptureAccess.requestAnswer = false;
    h.service.selectMode(CaptureMode::area);
    // Well beyond the start delay, so a run that was merely late would have shown up.
    h.fakes.scheduler.advance(milliseconds(1000));
    EXPECT_EQ(h.fakes.screenCaptureAccess.requestCalls, 1);
    EXPECT_TRUE(h.fakes.captureTool.runs.isEmpty());
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_TRUE(h.fakes.notifications.notices.isEmpty()) << "the desktop is asking the user";
}

TEST_F(CaptureSessionTest, AccessRefusedForGoodIsSaidWithHowToUndoIt) {
    h.fakes.screenCaptureAccess.preflightAnswer = false;
    h.fakes.screenCaptureAccess.requestAnswer = false;
    // The remedy decides between silence and a notice. In the test before this one it is not set
    // and nothing is said, since the user has a question to answer; with it no question will come,
    // so the user must be told how to get one.
    h.fakes.screenCaptureAccess.remedy = u"To be asked again, run: forget-it"_qs;
    h.service.selectMode(CaptureMode::area);
    h.fakes.scheduler.advance(milliseconds(1000));
    EXPECT_TRUE(h.fakes.captureTool.runs.isEmpty());
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    ASSERT_EQ(h.fakes.notifications.notices.size(), 1);
    EXPECT_EQ(h.fakes.notifications.notices.first().summary, u"Screenshot not taken"_qs);
    EXPECT_EQ(h.fakes.notifications.notices.first().body,
              u"The desktop refuses screenshots to Clipwren. To be asked again, run: forget-it"_qs);
}

// One answer to the desktop's question about access, given after a capture has been refused for
// lack of it.
struct AwaitedAnswerCase {
    const char* what;
    bool allowed;
    const char* remedy;
    // Something was under way when the answer came.
    bool busy;
    // How many runs there must be after the answer, and still after a second answer.
    int runs;
    // The notice's body, or null where no notice may appear.
    const char* notice;
};

// The capture that brought up the desktop's question runs once it is allowed.
TEST_F(CaptureSessionTest, TheCaptureThatAskedRunsWhenTheAnswerAllowsIt) {
    const AwaitedAnswerCase cases[] = {
        {"allowed", true, "", false, 1, nullptr},
        {"allowed while another capture is under way", true, "", true, 0, nullptr},
        {"refused for good", false, "To be asked again, run: forget-it", false, 0,
         "The desktop refuses screenshots to Clipwren. To be asked again, run: forget-it"},
        {"no answer that allows it", false, "", false, 0,
         "The desktop did not let Clipwren take screenshots. Try again, and allow screenshots "
         "when the desktop asks."},
    };
    for (const AwaitedAnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureServiceHarness fresh;
        FakeScreenCaptureAccess& access = fresh.fakes.screenCaptureAccess;
        access.preflightAnswer = false;
        // The request is turned down at first, so the chosen mode has to be remembered until the
        // answer comes.
        access.requestAnswer = false;
        fresh.service.selectMode(CaptureMode::fullScreen);
        fresh.fakes.scheduler.advance(milliseconds(1000));
        ASSERT_TRUE(fresh.fakes.captureTool.runs.isEmpty());
        if (c.busy) {
            // Opening the toolbar is enough to count as under way. The remembered capture must
            // then not start behind it, even though access is allowed.
            fresh.service.startCapture();
        }

        // The call below carries no answer, so the service has to ask again whether access is
        // given. The fake's reply must therefore be changed first.
        access.preflightAnswer = c.allowed;
        access.remedy = QString::fromUtf8(c.remedy);
        fresh.service.screenCaptureAccessAnswered();
        fresh.fakes.scheduler.advance(milliseconds(1000));

        EXPECT_EQ(fresh.fakes.captureTool.runs.size(), c.runs);
        if (c.runs > 0) {
            // Compares the first two arguments, the mode's own; the thumbnail's and picture's
            // paths follow them. The run must use the mode chosen before the question.
            EXPECT_EQ(fresh.fakes.captureTool.runs.first().arguments.mid(0, 2),
                      CaptureService::captureToolArguments(CaptureMode::fullScreen));
        }
        if (c.notice != nullptr) {
            ASSERT_EQ(fresh.fakes.notifications.notices.size(), 1);
            EXPECT_EQ(fresh.fakes.notifications.notices.first().body, QString::fromUtf8(c.notice));
        } else {
            EXPECT_TRUE(fresh.fakes.notifications.notices.isEmpty());
        }
        // The wish is used once: a later answer starts nothing more.
        fresh.service.screenCaptureAccessAnswered();
        fresh.fakes.scheduler.advance(milliseconds(1000));
        // If the wish were kept, the allowed case would reach two runs here.
        EXPECT_EQ(fresh.fakes.captureTool.runs.size(), c.runs);
    }
}

TEST_F(CaptureSessionTest, AToolThatCannotStartEndsTheSession) {
    h.fakes.captureTool.launchSucceeds = false;
    h.service.selectMode(CaptureMode::area);
    h.fakes.scheduler.advance(CaptureService::toolStartDelay);
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    // The private directory must be clean even when the tool never ran, so nothing prepared for
    // the run may stay behind.
    EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty());
}

TEST_F(CaptureSessionTest, WithoutAPrivateDirectoryNothingRuns) {
    h.fakes.temporaryDirectory.available = false;
    h.service.selectMode(CaptureMode::area);
    h.fakes.scheduler.advance(milliseconds(1000));
    EXPECT_TRUE(h.fakes.captureTool.runs.isEmpty());
    EXPECT_EQ(state(), CaptureState::Kind::idle);
}

// One way for a run to bring no picture, with what the tool leaves on disk and on its way out and
// what the user must read about it.
struct FailedRunCase {
    const char* name;
    CaptureMode mode;
    // In the cases below, 1 is a cancel, -1 an unexpected end and any other value but 0 a failure.
    // A 0 still needs a usable picture.
    int exitStatus;
    QByteArray fileContents;  // written as is; empty means no file
    QSize pngSize;            // when valid, a PNG of this size is written instead
    QString complaint;        // what the tool said on its way out
    // The notice's body ("%1" the private folder); none for a run that says nothing.
    QString said;
};

// Adds parameters through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in Test a second time.
class CaptureSessionFailureTest : public CaptureSessionTest,
                                  public ::testing::WithParamInterface<FailedRunCase> {};

// Every run that brings no picture ends the session and leaves nothing
// behind; only a cancel is silent, anything else is said on stderr and the
// desktop with what to do.
TEST_P(CaptureSessionFailureTest, EndsIdleLeavesNoFileAndSaysWhatFailed) {
    const FailedRunCase& c = GetParam();
    // Created before the capture starts, so a warning from any step of the run is collected.
    CollectedWarnings warnings;
    captureWith(c.mode);
    const QString output = h.fakes.captureTool.outputPath();
    // The tool writes the thumbnail first: it may be there when the picture is not.
    const QStringList& arguments = h.fakes.captureTool.runs.last().arguments;
    // The arguments end with the thumbnail's path and then the picture's, so the thumbnail is the
    // last but one. An empty file is enough, as the test asks only whether it gets removed.
    QFile thumbnail(arguments.at(arguments.size() - 2));
    ASSERT_TRUE(thumbnail.open(QIODevice::WriteOnly));
    thumbnail.close();
    if (c.pngSize.isValid()) {
        writePng(output, c.pngSize);
    } else if (!c.fileContents.isNull()) {
        // The condition asks whether the array is null, not whether it is empty. "noFile" has a
        // null array and writes nothing, while "emptyFile" has an empty but non-null one and
        // leaves a file of zero bytes.
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.fileContents);
    }

    h.fakes.captureTool.finish(c.exitStatus, -1, c.complaint);
    h.fakes.scheduler.runPending();

    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_FALSE(h.service.currentResult().has_value());
    EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty());
    const QList<Notifications::Notice>& notices = h.fakes.notifications.notices;
    if (c.said.isEmpty()) {
        EXPECT_TRUE(notices.isEmpty());
        // A silent ending must be silent in both places, so a cancel leaves no line in the log
        // either.
        EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
        return;
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().summary, QStringLiteral("Screenshot not taken"));
    EXPECT_EQ(notices.first().body, c.said.arg(*h.fakes.temporaryDirectory.path()));
    EXPECT_TRUE(notices.first().actionLabel.isEmpty());
    // The log names what failed, as the notice does, without the advice.
    ASSERT_EQ(warnings.lines().size(), 1);
    // Cuts at the first full stop followed by a space and lowers the first letter: "The capture
    // program failed with status 3. Try again; ..." becomes "the capture program failed with
    // status 3". The stop in "x.png" has no space after it and does not cut.
    const QString what = c.said.left(c.said.indexOf(QStringLiteral(". ")));
    EXPECT_EQ(warnings.lines().first(), QStringLiteral("Clipwren: the screenshot was not taken: ") +
                                            what.at(0).toLower() + what.mid(1));
}

// Follows a sentence ending in ". " in the cases below, so the test above can cut it off to get
// the text expected in the log.
const QString tryAgain = QStringLiteral("Try again; if it keeps failing, reinstall Clipwren.");

// Where the tool complains, its words go into the notice, otherwise its status does; a complaint
// about a full device also changes the advice. "refused" leaves a proper 40 by 30 picture, which
// must not be used because the status is 2. An area of 1 by 1 or 2 by 2 with status 0 counts as a
// click without a drag and is as silent as a cancel.
INSTANTIATE_TEST_SUITE_P(
    Endings, CaptureSessionFailureTest,
    ::testing::Values(
        FailedRunCase{"cancelled", CaptureMode::area, 1, QByteArray(), QSize(), QString(),
                      QString()},
        FailedRunCase{"killed", CaptureMode::window, -1, QByteArray(), QSize(), QString(),
                      "The capture program ended unexpectedly. " + tryAgain},
        FailedRunCase{"refused", CaptureMode::fullScreen, 2, QByteArray(), QSize(40, 30),
                      "/run/x.png already exists; not replacing it",
                      "The capture program failed: /run/x.png already exists; not replacing "
                      "it. " +
                          tryAgain},
        FailedRunCase{"failedSilently", CaptureMode::fullScreen, 3, QByteArray(), QSize(),
                      QString(), "The capture program failed with status 3. " + tryAgain},
        FailedRunCase{"outOfSpace", CaptureMode::fullScreen, 3, QByteArray(), QSize(),
                      "cannot write /run/x.png: No space left on device",
                      "The capture program failed: cannot write /run/x.png: No space left on "
                      "device. Free some space in %1 and try again."},
        FailedRunCase{"noFile", CaptureMode::fullScreen, 0, QByteArray(), QSize(), QString(),
                      "The capture program left no picture that can be read. " + tryAgain},
        FailedRunCase{"emptyFile", CaptureMode::fullScreen, 0, QByteArray(""), QSize(), QString(),
                      "The capture program left no picture that can be read. " + tryAgain},
        FailedRunCase{"notAnImage", CaptureMode::window, 0, QByteArray("garbage"), QSize(),
                      QString(),
                      "The capture program left no picture that can be read. " + tryAgain},
        FailedRunCase{"clickWithoutDrag", CaptureMode::area, 0, QByteArray(), QSize(1, 1),
                      QString(), QString()},
        FailedRunCase{"twoByTwoArea", CaptureMode::area, 0, QByteArray(), QSize(2, 2), QString(),
                      QString()}),
    [](const ::testing::TestParamInfo<FailedRunCase>& run) { return std::string(run.param.name); });

// The tool never ran, or had nowhere to write: said the same way.
TEST_F(CaptureSessionTest, AToolThatCannotRunIsToldWithWhatToDo) {
    struct Case {
        const char* name;
        std::function<void(CaptureServiceHarness&)> arrange;
        QString said;
        // The log's text after its fixed opening: the same failure as in the notice, without the
        // advice.
        QString logged;
    };
    const Case cases[] = {
        {"missing", [](CaptureServiceHarness& c) { c.fakes.captureTool.launchSucceeds = false; },
         u"The capture program clipwren-capture was not found. Reinstall Clipwren."_qs,
         u"the capture program clipwren-capture was not found"_qs},
        {"cannot start",
         [](CaptureServiceHarness& c) {
             c.fakes.captureTool.launchSucceeds = false;
             // A failed launch alone is reported as a missing program. Turning this off selects
             // the other message, which quotes the launch error.
             c.fakes.captureTool.programMissing = false;
             c.fakes.captureTool.launchError = u"execve: Permission denied"_qs;
         },
         u"The capture program could not be started (execve: Permission denied). Reinstall "
         "Clipwren."_qs,
         u"the capture program could not be started (execve: Permission denied)"_qs},
        {"no private folder",
         [](CaptureServiceHarness& c) { c.fakes.temporaryDirectory.available = false; },
         u"There is no private folder to capture into. Make sure your runtime folder "
         "(XDG_RUNTIME_DIR) or temporary folder exists, is yours and has free space."_qs,
         u"there is no private folder to capture into"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureServiceHarness fresh;
        c.arrange(fresh);
        // Declared inside the loop, so each case collects its own lines and one warning too many
        // cannot hide among those of another case.
        CollectedWarnings warnings;

        fresh.service.selectMode(CaptureMode::fullScreen);
        fresh.fakes.scheduler.advance(CaptureService::toolStartDelay);

        EXPECT_EQ(fresh.service.state().kind(), CaptureState::Kind::idle);
        EXPECT_TRUE(fresh.fakes.temporaryDirectory.files().isEmpty());
        ASSERT_EQ(fresh.fakes.notifications.notices.size(), 1);
        EXPECT_EQ(fresh.fakes.notifications.notices.first().summary, u"Screenshot not taken"_qs);
        EXPECT_EQ(fresh.fakes.notifications.notices.first().body, c.said);
        EXPECT_EQ(warnings.lines(),
                  QStringList{u"Clipwren: the screenshot was not taken: "_qs + c.logged});
    }
}

TEST_F(CaptureSessionTest, ASuccessfulRunEndsIdleAndRemovesTheFile) {
    captureWith(CaptureMode::window);
    // The size matters: an area of 2 by 2 is treated as a cancel in the failure cases, but a
    // window of that size must be accepted.
    writePng(h.fakes.captureTool.outputPath(), QSize(2, 2));  // tiny windows are real windows

    bool sawCapturingUntilTheQueueRan = false;
    h.fakes.captureTool.finish(0);
    // Read between the tool's end and the pending work. A completion handled directly inside the
    // finish call would already have left the capturing state.
    sawCapturingUntilTheQueueRan = state() == CaptureState::Kind::capturing;
    h.fakes.scheduler.runPending();

    EXPECT_TRUE(sawCapturingUntilTheQueueRan) << "completion goes through the main queue";
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty());
}

TEST_F(CaptureSessionTest, AnEarlierRunEndingLaterStillEndsIdleAndKeepsTheNewToolbar) {
    captureWith(CaptureMode::area);
    // Opens a toolbar while the area tool is still running, so the old run's ending arrives in the
    // middle of a new session.
    h.service.startCapture();

    finishTool(1);

    EXPECT_EQ(state(), CaptureState::Kind::idle);
    // The state says idle while the toolbar stays up. The ending run sets the state but must not
    // take down a toolbar that belongs to a later start.
    EXPECT_EQ(visiblePanels().size(), 1);
}

TEST_F(CaptureSessionTest, QuittingWhileTheToolRunsEndsItAndRemovesItsFile) {
    // Built by hand instead of with the harness, because the service must be destroyed in the
    // middle of the test while the fakes live on. They are declared first, so they also outlast
    // the settings and services that refer to them.
    auto fakes = std::make_unique<FakePlatform>();
    SettingsStore settings(fakes->preferences, fakes->folderBookmarks, fakes->loginItems,
                           fakes->clock);
    ClipboardService clipboardService;
    SaveService saveService(settings, fakes->fileManager, fakes->dialogs);
    RecentCapturesManager recentCaptures(fakes->scheduler, fakes->workspace);
    auto service = std::make_unique<CaptureService>(
        settings, CaptureService::Outputs{clipboardService, saveService, recentCaptures},
        fakes->captureFacilities());
    service->selectMode(CaptureMode::area);
    fakes->scheduler.advance(CaptureService::toolStartDelay);
    // Gives the service a file to clean up; with none there the check for an empty directory would
    // prove nothing.
    writePng(fakes->captureTool.outputPath(), QSize(10, 10));  // what the tool wrote so far

    // Stands for quitting: the destructor has to end the running tool and remove its file, as
    // nothing else will.
    service.reset();

    EXPECT_EQ(fakes->captureTool.terminateAllCalls, 1);
    EXPECT_TRUE(fakes->temporaryDirectory.files().isEmpty());
    // The run's completion may still arrive after the service is gone, so it must not reach into
    // the destroyed object.
    fakes->captureTool.finish(0);  // a late completion finds nothing to do
    fakes->scheduler.runPending();
}

TEST_F(CaptureSessionTest, ACaptureOfTextCopiesTheTextAndKeepsNothingOfThePicture) {
    // With the folder in place a save could succeed, so the empty file list below shows that no
    // picture was saved.
    h.fakes.fileManager.directories.insert(QStringLiteral("/home/user/Desktop"));
    h.service.captureText(CaptureMode::fullScreen);
    h.fakes.scheduler.advance(CaptureService::toolStartDelay);
    ASSERT_EQ(h.fakes.captureTool.runs.size(), 1);
    EXPECT_TRUE(h.fakes.captureTool.runs[0].arguments.contains(QStringLiteral("screen")));
    writePng(h.fakes.captureTool.outputPath(), QSize(320, 200));

    finishTool(0);
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    // A second pass, for work that the first one queued. The session is already idle by then, so
    // the state does not tell whether the text has been read.
    h.fakes.scheduler.runPending();

    // One picture, read once and at its full size.
    EXPECT_EQ(h.fakes.textRecognizer.picturesRead, QList<QSize>{QSize(320, 200)});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), h.fakes.textRecognizer.answer.text);
    // The picture must not go to the clipboard beside the text, or an application pasting could
    // pick the image instead.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
    EXPECT_TRUE(h.recentCaptures.recentCaptures().isEmpty());
    // A text capture leaves no current result, so the file actions and the preview have nothing of
    // it to work on.
    EXPECT_FALSE(h.service.currentResult().has_value());
    EXPECT_EQ(h.service.previewWindow(), nullptr);
    EXPECT_TRUE(h.fakes.fileManager.files.isEmpty()) << "nothing saved";
    EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty());
    ASSERT_EQ(h.fakes.notifications.notices.size(), 1);
    EXPECT_EQ(h.fakes.notifications.notices[0].summary, QStringLiteral("Text copied"));
    EXPECT_EQ(h.fakes.notifications.notices[0].body, h.fakes.textRecognizer.answer.text);
}

TEST_F(CaptureSessionTest, ACancelledCaptureOfTextReadsNothing) {
    h.service.captureText(CaptureMode::area);
    h.fakes.scheduler.advance(CaptureService::toolStartDelay);

    // Status 1 is the cancel, and no picture was written. Neither the recognizer nor the user may
    // hear of it, the same silence as for a cancelled picture.
    finishTool(1);
    h.fakes.scheduler.runPending();

    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_TRUE(h.fakes.textRecognizer.picturesRead.isEmpty());
    EXPECT_TRUE(h.fakes.notifications.notices.isEmpty());
}

}  // namespace
