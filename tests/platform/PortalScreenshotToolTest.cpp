/*
 * Runs whole captures of PortalScreenshotTool against a fake screenshot portal that the fixture
 * serves on its own bus. A test launches the tool, waits until the portal has been asked, then
 * plays the portal by answering on the path of that request, usually with the uri of a picture it
 * wrote to portalFile beforehand. Area captures add a step in which the test answers through the
 * shared pick. The tool's callback fills finished, and the tests compare it with what is on disk
 * at outputPath. The order matters: an answer needs a recorded request, and finished has to be
 * empty before it is waited for.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "FakeAreaSelector.h"
#include "FakePortalBus.h"
#include "FakeScreenshotPortal.h"
#include "platform/linux/portal/AreaSelector.h"
#include "platform/linux/portal/PortalRequest.h"
#include "platform/linux/portal/PortalScreenshotTool.h"
#include "support/TestFiles.h"

namespace {

using namespace std::chrono_literals;

// Upper limit in milliseconds for each wait. qWaitFor returns as soon as its condition holds, so a
// passing test doesn't spend this time.
constexpr int waitLimitMs = 20000;

// What the tool's callback reported. The tests expect status 0 with a written capture, and an
// empty complaint when the user cancelled.
struct Finished {
    int status = -1;
    QString complaint;
};

QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A 2x picture of a 100x50 layout: red, green, blue and yellow quarters.
QImage quarteredPicture() {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    {
        // The inner scope ends the painter before the picture is returned, because an image must
        // not be handed on while it is still being painted.
        QPainter painter(&picture);
        painter.fillRect(100, 0, 100, 50, Qt::green);
        painter.fillRect(0, 50, 100, 50, Qt::blue);
        painter.fillRect(100, 50, 100, 50, Qt::yellow);
    }
    return picture;
}

// The format has an alpha channel but the pixels are opaque, as QColor's alpha defaults to 255.
// That makes it the counterpart of the fully transparent picture that the tool turns down.
QImage opaquePicture() {
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(QColor(30, 120, 200));
    picture.setPixelColor(5, 7, QColor(250, 10, 10));
    return picture;
}

// Bus, portal and tool are declared in the order they depend on each other, so the tool is
// destroyed first and the bus last of the three.
class PortalScreenshotToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString problem = bus.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        // The portal has to be served before a test launches anything, otherwise the request finds
        // nobody to answer it.
        portal = std::make_unique<ScreenshotPortalOnBus>(bus.server());
        ASSERT_TRUE(bus.serve(portal.get()));
        // Both lambdas read the fixture when they are called, not now. A test can therefore reset
        // *pick between runs and the next selector works on the fresh state.
        PortalScreenshotTool::AreaSelection areaSelection{
            [this] { return layout; }, [this] { return std::make_unique<FakeAreaSelector>(pick); }};
        // The two names come back in complaints: tests look for "GNOME's screenshot portal" and
        // "install xdg-desktop-portal-gnome". Both timeouts lie far below waitLimitMs, so when no
        // usable answer comes, it is the tool that gives up and not the test's wait.
        tool = std::make_unique<PortalScreenshotTool>(
            bus.client(), QStringLiteral("GNOME"), QStringLiteral("xdg-desktop-portal-gnome"),
            PortalScreenshotTool::Timeouts{2s, 3s}, std::move(areaSelection));
        outputPath = dir.filePath(QStringLiteral("capture.png"));
        // The spaces in the name have to survive the trip through the uri in the portal's answer.
        portalFile = dir.filePath(QStringLiteral("Pictures/Screenshot from today.png"));
    }

    // Launches a capture and waits until the portal has been asked.
    void launch(const QString& mode) {
        // Requests of earlier launches may still be in the list, so growth is what shows that this
        // launch reached the portal.
        const qsizetype before = portal->asked.size();
        const auto launched = tool->launch({QStringLiteral("--mode"), mode, outputPath},
                                           [this](int status, const QString& complaint) {
                                               finished = Finished{status, complaint};
                                           });
        // A failed assertion in a helper ends only the helper. The calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(launched.started);
        // qWaitFor runs the event loop while it waits, which lets the messages between tool and
        // portal be handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal->asked.size() > before; }, waitLimitMs));
    }

    // A test with several runs must reset finished before each one, or this returns at once with
    // the previous result.
    bool waitForFinish() {
        return QTest::qWaitFor([&] { return finished.has_value(); }, waitLimitMs);
    }

    // Needs at least one recorded request, since last() on an empty list is not allowed. Call it
    // after launch().
    QString lastRequest() const { return portal->asked.last().requestPath; }

    // Starts an Area capture and waits until the portal's picture is shown
    // for the user to pick on.
    void showArea(const QImage& picture) {
        // The picture must be on disk before the answer names it, because the tool may read it as
        // soon as the answer arrives.
        TestFiles::writeFile(portalFile, encoded(picture, "PNG"));
        launch(QStringLiteral("area"));
        ASSERT_TRUE(
            bus.respond(lastRequest(), 0,
                        {{QStringLiteral("uri"), QUrl::fromLocalFile(portalFile).toString()}}));
        // Relies on shown being false beforehand. A pick left over from an earlier run would end
        // this wait too early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pick->shown; }, waitLimitMs));
    }

    QTemporaryDir dir;
    FakePortalBus bus;
    std::unique_ptr<ScreenshotPortalOnBus> portal;
    std::unique_ptr<PortalScreenshotTool> tool;
    QString outputPath;
    QString portalFile;
    // Empty until the callback runs. The tests of ended runs rely on it staying empty.
    std::optional<Finished> finished;
    // The screens' bounding box, left of and below the origin.
    QRect layout{-40, 10, 100, 50};
    // Shared with the fake selector, so a test can still read what happened, such as closed, after
    // the tool has dropped its selector.
    std::shared_ptr<AreaPick> pick = std::make_shared<AreaPick>();
};

// An area is picked on our own picture of the whole desktop.
TEST_F(PortalScreenshotToolTest, OnlyAWindowIsAskedForInThePortalsDialog) {
    const std::pair<const char*, bool> cases[] = {
        {"screen", false}, {"area", false}, {"window", true}};
    for (const auto& [mode, dialog] : cases) {
        launch(QString::fromLatin1(mode));
        // This refers to an entry inside the list, so it must not be used after the clear() below.
        const auto& asked = portal->asked.last();
        // A missing option reads as false too, so "screen" and "area" pass whether "interactive"
        // is absent or sent as false.
        EXPECT_EQ(asked.options.value(QStringLiteral("interactive")).toBool(), dialog) << mode;
        EXPECT_TRUE(asked.options.value(QStringLiteral("handle_token"))
                        .toString()
                        .startsWith(QStringLiteral("clipwren_")))
            << mode;
        EXPECT_TRUE(asked.parentWindow.isEmpty()) << mode;
        portal->asked.clear();
        // The run was never answered. It is ended here so that the next mode starts without a
        // capture still pending.
        tool->terminateAll();
    }
}

TEST_F(PortalScreenshotToolTest, ThePortalsPictureBecomesTheOutputAndIsRemoved) {
    const QByteArray png = encoded(opaquePicture(), "PNG");
    const QByteArray jpeg = encoded(opaquePicture(), "JPEG");
    const std::pair<const char*, QByteArray> cases[] = {{"a PNG", png}, {"a JPEG", jpeg}};
    for (const auto& [what, bytes] : cases) {
        // Both leftovers of the previous case have to go: a set finished would end the wait at
        // once, and an existing output makes the tool fail.
        finished.reset();
        QFile::remove(outputPath);
        TestFiles::writeFile(portalFile, bytes);
        launch(QStringLiteral("screen"));
        ASSERT_TRUE(
            bus.respond(lastRequest(), 0,
                        {{QStringLiteral("uri"), QUrl::fromLocalFile(portalFile).toString()}}));
        ASSERT_TRUE(waitForFinish()) << what;
        EXPECT_EQ(finished->status, 0) << what << finished->complaint.toStdString();
        const QByteArray written = TestFiles::readFile(outputPath);
        // These are the first four bytes of the PNG signature. The hex escape stops after 89
        // because P is not a hex digit.
        EXPECT_TRUE(written.startsWith("\x89PNG")) << what;
        const QImage picture = QImage::fromData(written);
        // Only the size is compared for both cases, as JPEG is lossy and its pixels need not match
        // the source.
        EXPECT_EQ(picture.size(), QSize(64, 48)) << what;
        // A JPEG has to be converted, so identical bytes can be expected of the PNG alone.
        if (bytes == png) {
            EXPECT_EQ(written, png) << "a PNG is kept as the portal wrote it";
        }
        EXPECT_FALSE(QFile::exists(portalFile)) << what;
    }
}

TEST_F(PortalScreenshotToolTest, CancellingThePortalsDialogIsACancelThatSaysNothing) {
    launch(QStringLiteral("window"));
    // Response code 1 means that the user cancelled; 0 is success, and other codes count as a
    // refusal.
    ASSERT_TRUE(bus.respond(lastRequest(), 1));
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, PortalScreenshotTool::cancelledStatus);
    EXPECT_TRUE(finished->complaint.isEmpty());
    EXPECT_FALSE(QFile::exists(outputPath));
}

// Every way a portal can fail to give a picture ends as a failure that names
// the desktop, with no output file.
TEST_F(PortalScreenshotToolTest, NothingUsableFromThePortalIsAFailureThatSaysWhy) {
    QImage transparent(32, 32, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const QString elsewhere = dir.filePath(QStringLiteral("user's own.png"));
    // The link's target is a valid, opaque PNG, so the "link to another file" case can only fail
    // because the uri names a link.
    TestFiles::writeFile(elsewhere, encoded(opaquePicture(), "PNG"));
    const QString link = dir.filePath(QStringLiteral("link.png"));
    QFile::link(elsewhere, link);

    // One bad answer: response holds the arguments of the signal, portalFileContents is written to
    // portalFile first unless it is empty, and expected is a fragment of the complaint.
    struct Case {
        const char* what;
        QVariantList response;
        QByteArray portalFileContents;
        QString expected;
    };
    const QString uri = QUrl::fromLocalFile(portalFile).toString();
    // The codes are unsigned because the signal's first argument has the D-Bus type u. A plain int
    // would give the message another signature, which is a different failure with its own test
    // below.
    const Case cases[] = {
        {"refused", {2u, QVariantMap()}, {}, "refused the screenshot"},
        {"an unknown code", {7u, QVariantMap()}, {}, "refused the screenshot"},
        {"no uri", {0u, QVariantMap()}, {}, "answered without a picture"},
        {"not a file",
         {0u, QVariantMap{{"uri", "https://example.org/shot.png"}}},
         {},
         "answered without a picture"},
        {"a missing file", {0u, QVariantMap{{"uri", uri}}}, {}, "answered without a picture"},
        {"a link to another file",
         {0u, QVariantMap{{"uri", QUrl::fromLocalFile(link).toString()}}},
         {},
         "answered without a picture"},
        {"not a picture", {0u, QVariantMap{{"uri", uri}}}, "hello", "empty or not a picture"},
        {"a transparent picture",
         {0u, QVariantMap{{"uri", uri}}},
         encoded(transparent, "PNG"),
         "it is fully transparent"},
    };
    for (const Case& testCase : cases) {
        finished.reset();
        // Removed for each case, so that "a missing file" really names a file that does not exist.
        QFile::remove(portalFile);
        if (!testCase.portalFileContents.isEmpty()) {
            TestFiles::writeFile(portalFile, testCase.portalFileContents);
        }
        launch(QStringLiteral("screen"));
        ASSERT_TRUE(bus.respond(lastRequest(), testCase.response));
        ASSERT_TRUE(waitForFinish()) << testCase.what;
        EXPECT_EQ(finished->status, PortalScreenshotTool::failedStatus) << testCase.what;
        EXPECT_TRUE(finished->complaint.startsWith(QStringLiteral("GNOME's screenshot portal")))
            << testCase.what << ": " << finished->complaint.toStdString();
        EXPECT_TRUE(finished->complaint.contains(testCase.expected))
            << testCase.what << ": " << finished->complaint.toStdString();
        EXPECT_FALSE(QFile::exists(outputPath)) << testCase.what;
    }
    // The tool removes the portal's picture after use, so following the link could have cost the
    // user a file of their own.
    EXPECT_TRUE(QFile::exists(elsewhere)) << "a file behind a link is not the portal's";
}

TEST_F(PortalScreenshotToolTest, AnAnswerOfTheWrongShapeIsWaitedOutAndTheRequestClosed) {
    launch(QStringLiteral("screen"));
    // Response(s) instead of Response(u a{sv}).
    ASSERT_TRUE(bus.respond(lastRequest(), {QStringLiteral("done")}));
    // The malformed answer does not end the run. The callback comes only when the tool's own
    // timeout has passed, so this test takes seconds.
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, PortalScreenshotTool::failedStatus);
    EXPECT_TRUE(finished->complaint.contains(QStringLiteral("did not answer in time")))
        << finished->complaint.toStdString();
    RequestOnBus* request = portal->requests.at(lastRequest()).get();
    // The close call travels over the bus and may arrive after the callback has run, so it is
    // waited for and not checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return request->closes == 1; }, waitLimitMs));
}

TEST_F(PortalScreenshotToolTest, NoPortalNamesThePackageToInstall) {
    // The portal answers the call with this D-Bus error. The launch still counts as started, and
    // the failure is reported through the callback.
    portal->refuseWith = QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
    const auto launched =
        tool->launch({QStringLiteral("--mode"), QStringLiteral("screen"), outputPath},
                     [this](int status, const QString& complaint) {
                         finished = Finished{status, complaint};
                     });
    ASSERT_TRUE(launched.started);
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, PortalScreenshotTool::failedStatus);
    EXPECT_TRUE(finished->complaint.contains(QStringLiteral("install xdg-desktop-portal-gnome")))
        << finished->complaint.toStdString();
}

TEST_F(PortalScreenshotToolTest, AnEndedRunIsClosedAtThePortalAndNeverAnswered) {
    // A usable picture is in place, so the late answer would give an output if the ended run still
    // listened to it.
    TestFiles::writeFile(portalFile, encoded(opaquePicture(), "PNG"));
    launch(QStringLiteral("window"));
    const QString path = lastRequest();
    tool->terminateAll();
    RequestOnBus* request = portal->requests.at(path).get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return request->closes == 1; }, waitLimitMs));
    // The portal answers anyway.
    ASSERT_TRUE(bus.respond(path, 0,
                            {{QStringLiteral("uri"), QUrl::fromLocalFile(portalFile).toString()}}));
    // The checks that nothing happened mean something only after the late answer has had a chance
    // to reach the tool.
    bus.roundTrip();
    EXPECT_FALSE(finished.has_value());
    EXPECT_FALSE(QFile::exists(outputPath));
}

TEST_F(PortalScreenshotToolTest, AnOutputThatExistsIsNeverWrittenOver) {
    TestFiles::writeFile(outputPath, "someone else's");
    TestFiles::writeFile(portalFile, encoded(opaquePicture(), "PNG"));
    launch(QStringLiteral("screen"));
    ASSERT_TRUE(bus.respond(lastRequest(), 0,
                            {{QStringLiteral("uri"), QUrl::fromLocalFile(portalFile).toString()}}));
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, PortalScreenshotTool::failedStatus);
    EXPECT_EQ(TestFiles::readFile(outputPath), QByteArray("someone else's"));
}

TEST_F(PortalScreenshotToolTest, ThePickedAreaIsCutFromThePortalsPictureInItsPixels) {
    showArea(quarteredPicture());
    EXPECT_EQ(pick->layout, layout);
    EXPECT_EQ(pick->picture.size(), QSize(200, 100));
    // The portal's file is gone while the user is still picking, so the cut has to come from the
    // picture already in memory.
    EXPECT_FALSE(QFile::exists(portalFile));
    EXPECT_FALSE(finished.has_value()) << "the user has not picked yet";

    // Logical (-20, 20) is 20, 10 into the layout: pixels 40, 20 of the picture.
    pick->answer(QRect(-20, 20, 50, 30));
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, 0) << finished->complaint.toStdString();
    EXPECT_TRUE(pick->closed);
    const QByteArray written = TestFiles::readFile(outputPath);
    ASSERT_TRUE(written.startsWith("\x89PNG"));
    const QImage area = QImage::fromData(written);
    // The picture has 200 pixels for 100 logical units, a scale of 2, so the 50x30 area becomes
    // 100x60 pixels.
    ASSERT_EQ(area.size(), QSize(100, 60));
    // The cut starts at pixel 40, 20. The colour borders at 100 and 50 in the whole picture
    // therefore fall at 100 - 40 = 60 and 50 - 20 = 30 here. Two opposite corners of each colour's
    // part are checked, so a cut that is off by one pixel shows up.
    const std::pair<QPoint, QColor> pixels[] = {
        {{0, 0}, Qt::red},   {{59, 29}, Qt::red},  {{60, 0}, Qt::green},   {{99, 29}, Qt::green},
        {{0, 30}, Qt::blue}, {{59, 59}, Qt::blue}, {{60, 30}, Qt::yellow}, {{99, 59}, Qt::yellow},
    };
    for (const auto& [at, colour] : pixels) {
        EXPECT_EQ(area.pixelColor(at), QColor(colour)) << at.x() << "," << at.y();
    }
}

// The area of the last capture is taken again without a pick; a picked area
// is told in the file the app names.
TEST_F(PortalScreenshotToolTest, AGivenAreaIsCutWithoutAPickAndATakenAreaIsTold) {
    const QString selectionPath = dir.filePath(QStringLiteral("area.txt"));
    TestFiles::writeFile(portalFile, encoded(quarteredPicture(), "PNG"));
    const qsizetype before = portal->asked.size();
    // The region is x, y, width and height in the same logical coordinates as a pick. It is the
    // area of the test above, hence the same 100x60 result.
    ASSERT_TRUE(tool->launch({QStringLiteral("--mode"), QStringLiteral("area"),
                              QStringLiteral("--region"), QStringLiteral("-20,20,50,30"),
                              QStringLiteral("--selection-file"), selectionPath, outputPath},
                             [this](int status, const QString& complaint) {
                                 finished = Finished{status, complaint};
                             })
                    .started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->asked.size() > before; }, waitLimitMs));
    ASSERT_TRUE(bus.respond(lastRequest(), 0,
                            {{QStringLiteral("uri"), QUrl::fromLocalFile(portalFile).toString()}}));

    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, 0) << finished->complaint.toStdString();
    EXPECT_FALSE(pick->shown) << "a given area needs no pick";
    EXPECT_EQ(QImage::fromData(TestFiles::readFile(outputPath)).size(), QSize(100, 60));
    // A given area is written to the selection file as well, in the form --region accepts,
    // followed by a newline.
    EXPECT_EQ(TestFiles::readFile(selectionPath), QByteArray("-20,20,50,30\n"));

    // Picked by the user: told once the picture is written.
    QFile::remove(outputPath);
    QFile::remove(selectionPath);
    finished.reset();
    TestFiles::writeFile(portalFile, encoded(quarteredPicture(), "PNG"));
    ASSERT_TRUE(tool->launch({QStringLiteral("--mode"), QStringLiteral("area"),
                              QStringLiteral("--selection-file"), selectionPath, outputPath},
                             [this](int status, const QString& complaint) {
                                 finished = Finished{status, complaint};
                             })
                    .started);
    // The first run already added one request, so only a count above before + 1 proves that the
    // second one arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->asked.size() > before + 1; }, waitLimitMs));
    ASSERT_TRUE(bus.respond(lastRequest(), 0,
                            {{QStringLiteral("uri"), QUrl::fromLocalFile(portalFile).toString()}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick->shown; }, waitLimitMs));
    // Nothing is told while the user is still choosing.
    EXPECT_FALSE(QFile::exists(selectionPath));
    pick->answer(QRect(-30, 15, 40, 20));
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, 0) << finished->complaint.toStdString();
    // The file holds the logical area as picked, not the pixels it was cut at.
    EXPECT_EQ(TestFiles::readFile(selectionPath), QByteArray("-30,15,40,20\n"));
}

TEST_F(PortalScreenshotToolTest, GivingUpOnTheAreaIsACancelThatWritesNothing) {
    // The layout covers x from -40 to 59 and y from 10 to 59, so an area at 500, 500 shares
    // nothing with it and counts as a cancel, not as a failure.
    const std::pair<const char*, std::optional<QRect>> cases[] = {
        {"given up", std::nullopt}, {"an area off the screens", QRect(500, 500, 20, 20)}};
    for (const auto& [what, answer] : cases) {
        finished.reset();
        *pick = AreaPick();
        // The pick was reset in place just before. Its shown flag from the previous case would
        // otherwise satisfy the wait in showArea() before the new picker is up.
        showArea(quarteredPicture());
        pick->answer(answer);
        ASSERT_TRUE(waitForFinish()) << what;
        EXPECT_EQ(finished->status, PortalScreenshotTool::cancelledStatus) << what;
        EXPECT_TRUE(finished->complaint.isEmpty()) << what;
        EXPECT_TRUE(pick->closed) << what;
        EXPECT_FALSE(QFile::exists(outputPath)) << what;
    }
}

TEST_F(PortalScreenshotToolTest, AnEndedRunClosesTheAreaPickerAndIsNeverAnswered) {
    showArea(quarteredPicture());
    tool->terminateAll();
    // Checked without a wait: terminateAll() has to close the picker before it returns.
    EXPECT_TRUE(pick->closed);
    // An answer that comes anyway.
    pick->answer(QRect(-20, 20, 50, 30));
    // Gives anything the late answer may have queued the chance to run before the checks that
    // nothing happened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished.has_value());
    EXPECT_FALSE(QFile::exists(outputPath));
}

}  // namespace
