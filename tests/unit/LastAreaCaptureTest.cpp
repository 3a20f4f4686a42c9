/*
 * Tests how the area of an Area capture is remembered and used again. ScreenArea turns a rectangle
 * into text and back; the capture tool's selection file holds that text, and SettingsStore keeps
 * the rectangle. CaptureService::captureLastArea then passes it to the tool as --region, or falls
 * back to a selection when there is none or it no longer fits the screens. The tests run on fakes,
 * and the fake scheduler has to be advanced by toolStartDelay before a tool run is looked for.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>

#include "doubles/CaptureServiceHarness.h"
#include "models/ScreenArea.h"
#include "support/CollectedWarnings.h"

namespace {

// --- The area's text form --------------------------------------------------

TEST(ScreenAreaTest, ReadsBackWhatItWritesAndNothingElse) {
    for (const QRect& area :
         {QRect(0, 0, 1, 1), QRect(-1920, -40, 1920, 1080), QRect(100, 50, 300, 200)}) {
        EXPECT_EQ(ScreenArea::fromText(ScreenArea::toText(area)), area);
    }
    EXPECT_EQ(ScreenArea::toText(QRect(-5, 7, 30, 40)), QStringLiteral("-5,7,30,40"));
    EXPECT_EQ(ScreenArea::fromText(u"1,2,3,4\n"), QRect(1, 2, 3, 4)) << "as the tool writes it";
    // Zero and negative sizes are refused along with bad syntax. 9999999999 does not fit a 32-bit
    // int; 2147483647 does, but adding the width of 1 would overflow it. One closing newline is
    // allowed, two are not.
    for (const char* odd : {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,3,-4", " 1,2,3,4", "1,2,3,4 ",
                            "+1,2,3,4", "1.5,2,3,4", "a,b,c,d", "1,2,3,4\n\n", "1;2;3;4",
                            "9999999999,0,1,1", "2147483647,0,1,1", "1,,3,4", "-,2,3,4"}) {
        EXPECT_FALSE(ScreenArea::fromText(QString::fromLatin1(odd)).has_value()) << odd;
    }
}

// --- Remembered, and taken again -------------------------------------------

class LastAreaCaptureTest : public ::testing::Test {
protected:
    ~LastAreaCaptureTest() override {
        // Deletions queued by deleteLater() are delivered here, while the harness is still alive,
        // since members are destroyed only after this body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One Area capture whose tool took `taken` and wrote `selectionFile` for it.
    void captureAreaWithSelectionFile(const QByteArray& selectionFile) {
        h.service.selectMode(CaptureMode::area);
        h.fakes.scheduler.advance(CaptureService::toolStartDelay);
        // A failed ASSERT leaves only this helper, not the test that called it, and needs the
        // function to return void.
        ASSERT_FALSE(h.fakes.captureTool.runs.isEmpty());
        const QStringList arguments = h.fakes.captureTool.runs.last().arguments;
        const qsizetype at = arguments.indexOf(QStringLiteral("--selection-file"));
        ASSERT_GE(at, 0);
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(h.fakes.captureTool.outputPath(), "PNG"));
        // The path is the argument after the option. Both the picture and this file must be in
        // place before finish(0) ends the tool's run.
        QFile file(arguments.at(at + 1));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(selectionFile);
        file.close();
        h.fakes.captureTool.finish(0);
        h.fakes.scheduler.runPending();
        h.fakes.scheduler.runPending();
        ASSERT_EQ(h.service.state().kind(), CaptureState::Kind::idle);
    }

    CaptureServiceHarness h;
};

TEST_F(LastAreaCaptureTest, AnAreaCaptureIsRememberedAcrossARestart) {
    captureAreaWithSelectionFile("100,50,300,200\n");

    EXPECT_EQ(h.settings.lastCaptureArea(), QRect(100, 50, 300, 200));
    EXPECT_TRUE(h.fakes.temporaryDirectory.files().isEmpty()) << "the area's file outlived the run";
    // A second store on the same fake preferences shows that the area was saved there and not just
    // held in memory.
    const SettingsStore restarted(h.fakes.preferences, h.fakes.folderBookmarks, h.fakes.loginItems,
                                  h.fakes.clock);
    EXPECT_EQ(restarted.lastCaptureArea(), QRect(100, 50, 300, 200));
}

TEST_F(LastAreaCaptureTest, AnOddAreaFileChangesNothing) {
    // A known area is set first, so that the loop can tell an area left as it was from one cleared
    // or replaced.
    h.settings.setLastCaptureArea(QRect(1, 2, 3, 4));
    for (const QByteArray& odd : {QByteArray(), QByteArray("1,2,3"), QByteArray("x"),
                                  QByteArray(4096, '1'), QByteArray("10,10,0,0\n")}) {
        captureAreaWithSelectionFile(odd);
        EXPECT_EQ(h.settings.lastCaptureArea(), QRect(1, 2, 3, 4)) << odd.left(20).constData();
    }
}

TEST_F(LastAreaCaptureTest, TheLastAreaIsTakenAgainWithoutASelection) {
    h.settings.setLastCaptureArea(QRect(100, 50, 300, 200));

    h.service.captureLastArea();

    EXPECT_EQ(h.service.state().kind(), CaptureState::Kind::capturing);
    EXPECT_EQ(h.service.state().capturingMode(), CaptureMode::area);
    h.fakes.scheduler.advance(CaptureService::toolStartDelay);
    ASSERT_EQ(h.fakes.captureTool.runs.size(), 1);
    EXPECT_EQ(h.fakes.captureTool.requestArguments(),
              (QStringList{"--mode", "area", "--region", "100,50,300,200"}));
}

struct FitCase {
    const char* name;
    QList<ScreenGeometry> screens;
    QRect area;
    bool fits;
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class LastAreaFitTest : public LastAreaCaptureTest,
                        public ::testing::WithParamInterface<FitCase> {};

TEST_P(LastAreaFitTest, AnAreaOffTheScreensFallsBackToTheSelectionAndSaysWhyOnce) {
    CollectedWarnings warnings;
    h.fakes.screens.all = GetParam().screens;
    h.settings.setLastCaptureArea(GetParam().area);

    h.service.captureLastArea();
    h.fakes.scheduler.advance(CaptureService::toolStartDelay);

    ASSERT_EQ(h.fakes.captureTool.runs.size(), 1);
    const QStringList arguments = h.fakes.captureTool.requestArguments();
    if (GetParam().fits) {
        EXPECT_TRUE(arguments.contains(QStringLiteral("--region")));
        EXPECT_TRUE(h.fakes.notifications.notices.isEmpty());
        return;
    }
    EXPECT_EQ(arguments, (QStringList{"--mode", "area"})) << "no Area selection";
    ASSERT_EQ(h.fakes.notifications.notices.size(), 1);
    EXPECT_TRUE(h.fakes.notifications.notices.first().body.contains(
        QStringLiteral("no longer lies on the screens")));
    EXPECT_EQ(warnings.lines().size(), 1) << warnings.lines().join('\n').toStdString();
}

const ScreenGeometry primary{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)};
const ScreenGeometry right{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)};

// An area fits when the screens together cover it. 1800 + 300 = 2100 crosses the edge at 1920,
// which is fine with the right screen present but not with the primary alone.
// "BelowTheSmallerScreen" starts at y 1030, within the primary's 1080 but below the right screen's
// 1024, so comparing with one rectangle around both screens would wrongly accept it. The names
// become part of the test names, where GoogleTest does not allow spaces.
INSTANTIATE_TEST_SUITE_P(
    Screens, LastAreaFitTest,
    ::testing::Values(
        FitCase{"Inside", {primary}, QRect(100, 50, 300, 200), true},
        FitCase{"AcrossTwoScreens", {primary, right}, QRect(1800, 100, 300, 200), true},
        FitCase{"OnAScreenUnplugged", {primary}, QRect(2000, 100, 300, 200), false},
        FitCase{"PartlyOff", {primary}, QRect(1800, 900, 300, 200), false},
        FitCase{"BelowTheSmallerScreen", {primary, right}, QRect(2000, 1030, 100, 40), false},
        FitCase{"ResolutionLowered",
                {{QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720)}},
                QRect(1000, 600, 400, 300),
                false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LastAreaCaptureTest, WithoutALastAreaTheSelectionRuns) {
    // Guards the start condition: an area that does not fit would lead to the same tool arguments,
    // but by a different path.
    ASSERT_FALSE(h.settings.lastCaptureArea().has_value());

    h.service.captureLastArea();
    h.fakes.scheduler.advance(CaptureService::toolStartDelay);

    ASSERT_EQ(h.fakes.captureTool.runs.size(), 1);
    EXPECT_EQ(h.fakes.captureTool.requestArguments(), (QStringList{"--mode", "area"}));
}

}  // namespace
