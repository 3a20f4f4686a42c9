#include <QtCore/qtestsupport_core.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVariantMap>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "FakeAreaSelector.h"
#include "FakePortalBus.h"
#include "doubles/FakeCaptureTool.h"
#include "platform/linux/kwin/KWinScreenshotTool.h"
#include "support/TestFiles.h"

namespace {

using namespace std::chrono_literals;

constexpr int waitLimitMs = 20000;

// KWin's screenshot interface, answering nothing by itself: the test answers
// each call, with a picture through its pipe or with an error.
class KWinScreenshotOnBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.ScreenShot2")

public:
    struct Asked {
        QString method;
        QVariantList arguments;
        QVariantMap options;
        QDBusMessage call;
        int pipe = -1;
    };
    std::vector<Asked> asked;
    // Every call fails with this D-Bus error when set.
    QString refuseWith;

    ~KWinScreenshotOnBus() override {
        for (std::thread& writer : writers_) {
            writer.join();
        }
        for (const Asked& call : asked) {
            if (call.pipe >= 0) {
                close(call.pipe);
            }
        }
    }

    // Answers the last call with `picture`, of which only `bytesSent` bytes
    // (all when negative) reach the pipe; `results` overrides the description.
    void answer(const QImage& picture, qsizetype bytesSent = -1, const QVariantMap& results = {}) {
        Asked& call = asked.back();
        QVariantMap described{{QStringLiteral("type"), QStringLiteral("raw")},
                              {QStringLiteral("width"), uint(picture.width())},
                              {QStringLiteral("height"), uint(picture.height())},
                              {QStringLiteral("stride"), uint(picture.bytesPerLine())},
                              {QStringLiteral("format"), uint(picture.format())},
                              {QStringLiteral("scale"), 1.0}};
        described.insert(results);
        bus_.send(call.call.createReply(QVariant(described)));
        // The call carried a copy of the pipe: only the writer's stays open.
        call.call = QDBusMessage();
        const QByteArray bytes(reinterpret_cast<const char*>(picture.constBits()),
                               bytesSent < 0 ? picture.sizeInBytes() : bytesSent);
        const int pipe = std::exchange(call.pipe, -1);
        // KWin writes from a thread of its own once it has answered.
        writers_.emplace_back([pipe, bytes] {
            // A reader that went away makes write fail here instead of
            // raising SIGPIPE in the test.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            qsizetype done = 0;
            while (done < bytes.size()) {
                const ssize_t wrote = write(pipe, bytes.constData() + done, bytes.size() - done);
                if (wrote <= 0) {
                    break;
                }
                done += wrote;
            }
            close(pipe);
        });
    }

    void fail(const QString& errorName) {
        Asked& call = asked.back();
        bus_.send(call.call.createErrorReply(errorName, QStringLiteral("said no")));
        call.call = QDBusMessage();
        close(std::exchange(call.pipe, -1));
    }

    explicit KWinScreenshotOnBus(QDBusConnection bus) : bus_(std::move(bus)) {}

public slots:
    QVariantMap CaptureActiveScreen(const QVariantMap& options,
                                    const QDBusUnixFileDescriptor& pipe) {
        return take(QStringLiteral("CaptureActiveScreen"), {}, options, pipe);
    }
    QVariantMap CaptureArea(int x, int y, uint width, uint height, const QVariantMap& options,
                            const QDBusUnixFileDescriptor& pipe) {
        return take(QStringLiteral("CaptureArea"), {x, y, width, height}, options, pipe);
    }
    QVariantMap CaptureInteractive(uint kind, const QVariantMap& options,
                                   const QDBusUnixFileDescriptor& pipe) {
        return take(QStringLiteral("CaptureInteractive"), {kind}, options, pipe);
    }

private:
    QVariantMap take(const QString& method, const QVariantList& arguments,
                     const QVariantMap& options, const QDBusUnixFileDescriptor& pipe) {
        if (!refuseWith.isEmpty()) {
            sendErrorReply(refuseWith, QStringLiteral("The process is not authorized"));
            return {};
        }
        setDelayedReply(true);
        asked.push_back({method, arguments, options, message(),
                         fcntl(pipe.fileDescriptor(), F_DUPFD_CLOEXEC, 0)});
        return {};
    }

    QDBusConnection bus_;
    std::vector<std::thread> writers_;
};

struct Finished {
    int status = -1;
    QString complaint;
};

// A 2x picture of a 100x50 layout: red, green, blue and yellow quarters.
QImage quarteredPicture(QImage::Format format = QImage::Format_RGB32) {
    QImage picture(200, 100, format);
    picture.fill(Qt::red);
    {
        QPainter painter(&picture);
        painter.fillRect(100, 0, 100, 50, Qt::green);
        painter.fillRect(0, 50, 100, 50, Qt::blue);
        painter.fillRect(100, 50, 100, 50, Qt::yellow);
    }
    return picture;
}

class KWinScreenshotToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString problem = bus.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        kwin = std::make_unique<KWinScreenshotOnBus>(bus.server());
        ASSERT_TRUE(bus.server().registerObject(QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                kwin.get(), QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.server().registerService(QStringLiteral("org.kde.KWin")));
        makeTool();
        outputPath = dir.filePath(QStringLiteral("capture.png"));
    }

    void makeTool() {
        tool.reset();
        FrozenAreaCaptures::Selection areaSelection{
            [this] { return layout; }, [this] { return std::make_unique<FakeAreaSelector>(pick); }};
        tool = std::make_unique<KWinScreenshotTool>(
            bus.client(), portal, KWinScreenshotTool::Timeouts{2s, 3s}, std::move(areaSelection));
    }

    CaptureTool::Launch launch(const QString& mode) {
        finished.reset();
        QFile::remove(outputPath);
        return tool->launch({QStringLiteral("--mode"), mode, outputPath},
                            [this](int status, const QString& complaint) {
                                finished = Finished{status, complaint};
                            });
    }

    // Launches a capture and waits until KWin has been asked.
    void launchAndWaitForKWin(const QString& mode) {
        const size_t before = kwin->asked.size();
        ASSERT_TRUE(launch(mode).started);
        ASSERT_TRUE(QTest::qWaitFor([&] { return kwin->asked.size() > before; }, waitLimitMs));
    }

    bool waitForFinish() {
        return QTest::qWaitFor([&] { return finished.has_value(); }, waitLimitMs);
    }

    QTemporaryDir dir;
    FakePortalBus bus;
    std::unique_ptr<KWinScreenshotOnBus> kwin;
    FakeCaptureTool portal;
    std::unique_ptr<KWinScreenshotTool> tool;
    QString outputPath;
    std::optional<Finished> finished;
    QRect layout{-40, 10, 100, 50};
    std::shared_ptr<AreaPick> pick = std::make_shared<AreaPick>();
};

TEST_F(KWinScreenshotToolTest, EachModeAsksKWinForItsPictureAtTheScreensOwnResolution) {
    struct Case {
        const char* mode;
        const char* method;
        QVariantList arguments;
    };
    const Case cases[] = {
        {"screen", "CaptureActiveScreen", {}},
        {"area", "CaptureArea", {-40, 10, 100u, 50u}},
        {"window", "CaptureInteractive", {0u}},
    };
    for (const Case& testCase : cases) {
        launchAndWaitForKWin(QString::fromLatin1(testCase.mode));
        const auto& asked = kwin->asked.back();
        EXPECT_EQ(asked.method, QString::fromLatin1(testCase.method)) << testCase.mode;
        EXPECT_EQ(asked.arguments, testCase.arguments) << testCase.mode;
        EXPECT_TRUE(asked.options.value(QStringLiteral("native-resolution")).toBool())
            << testCase.mode;
        EXPECT_GE(asked.pipe, 0) << testCase.mode;
        tool->terminateAll();
    }
    EXPECT_TRUE(kwin->asked.back().options.value(QStringLiteral("include-decoration")).toBool())
        << "a window comes with its frame, as on X11";
    EXPECT_TRUE(portal.runs.isEmpty());
}

TEST_F(KWinScreenshotToolTest, TheRawPixelsBecomeTheOutputWhateverTheirFormat) {
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGBA8888, QImage::Format_RGB888};
    for (const QImage::Format format : formats) {
        const QImage picture = quarteredPicture(format);
        launchAndWaitForKWin(QStringLiteral("screen"));
        kwin->answer(picture);
        ASSERT_TRUE(waitForFinish()) << format;
        EXPECT_EQ(finished->status, 0) << format << finished->complaint.toStdString();
        const QImage written(outputPath);
        EXPECT_FALSE(written.hasAlphaChannel()) << format;
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
                  picture.convertToFormat(QImage::Format_RGB32))
            << format;
    }
}

TEST_F(KWinScreenshotToolTest, WhereNothingIsDrawnTheScreenIsBlackNotTransparent) {
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixelColor(5, 5, Qt::green);
    launchAndWaitForKWin(QStringLiteral("screen"));
    kwin->answer(picture);
    ASSERT_TRUE(waitForFinish());
    ASSERT_EQ(finished->status, 0) << finished->complaint.toStdString();
    const QImage written(outputPath);
    EXPECT_FALSE(written.hasAlphaChannel());
    EXPECT_EQ(written.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(written.pixelColor(5, 5), QColor(Qt::green));
}

TEST_F(KWinScreenshotToolTest, AnAreaIsPickedOnKWinsPictureOfAllScreens) {
    launchAndWaitForKWin(QStringLiteral("area"));
    kwin->answer(quarteredPicture());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick->shown; }, waitLimitMs));
    EXPECT_EQ(pick->layout, layout);
    EXPECT_FALSE(finished.has_value()) << "the capture waits on the user's pick";
    // The lower right quarter, in the layout's logical coordinates.
    pick->answer(QRect(10, 35, 50, 25));
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, 0) << finished->complaint.toStdString();
    const QImage written(outputPath);
    EXPECT_EQ(written.size(), QSize(100, 50));
    EXPECT_EQ(written.pixelColor(50, 25), QColor(Qt::yellow));
}

TEST_F(KWinScreenshotToolTest, WhatKWinCannotGiveFailsAndNamesKWinOrIsASilentCancel) {
    QImage transparent(20, 10, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    struct Case {
        const char* what;
        std::function<void(KWinScreenshotOnBus&)> answer;
        int status;
        const char* complaint;
    };
    const Case cases[] = {
        {"the user gave up in KWin's picker",
         [](auto& fake) { fake.fail(QStringLiteral("org.kde.KWin.ScreenShot2.Error.Cancelled")); },
         1, ""},
        {"an error",
         [](auto& fake) {
             fake.fail(QStringLiteral("org.kde.KWin.ScreenShot2.Error.InvalidScreen"));
         },
         3, "KDE Plasma's KWin could not take the screenshot (said no)"},
        {"a picture that is not raw pixels",
         [](auto& fake) {
             fake.answer(quarteredPicture(), -1, {{QStringLiteral("type"), "png"}});
         },
         3, "not in raw pixels"},
        {"rows narrower than the picture",
         [](auto& fake) {
             fake.answer(quarteredPicture(), -1, {{QStringLiteral("stride"), 12u}});
         },
         3, "do not hold it"},
        {"a pipe that ends early", [](auto& fake) { fake.answer(quarteredPicture(), 5000); }, 3,
         "the picture ended after 5000 of 80000 bytes"},
        {"a fully transparent picture", [&](auto& fake) { fake.answer(transparent); }, 3,
         "KDE Plasma's KWin gave no usable picture (it is fully transparent)"},
    };
    for (const Case& testCase : cases) {
        launchAndWaitForKWin(QStringLiteral("window"));
        testCase.answer(*kwin);
        ASSERT_TRUE(waitForFinish()) << testCase.what;
        EXPECT_EQ(finished->status, testCase.status) << testCase.what;
        EXPECT_TRUE(finished->complaint.contains(QString::fromUtf8(testCase.complaint)))
            << testCase.what << ": " << finished->complaint.toStdString();
        EXPECT_EQ(testCase.status == 1, finished->complaint.isEmpty()) << testCase.what;
        EXPECT_FALSE(QFile::exists(outputPath)) << testCase.what;
    }
    EXPECT_TRUE(portal.runs.isEmpty());
}

TEST_F(KWinScreenshotToolTest, NoAnswerInTimeFails) {
    launchAndWaitForKWin(QStringLiteral("screen"));
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(finished->status, 3);
    EXPECT_EQ(finished->complaint, QStringLiteral("KDE Plasma's KWin did not answer in time"));
}

TEST_F(KWinScreenshotToolTest, OnceKWinRefusesOrIsMissingThePortalTakesEveryScreenshot) {
    const std::pair<const char*, bool> cases[] = {
        {"org.kde.KWin.ScreenShot2.Error.NoAuthorized", true},
        {"org.freedesktop.DBus.Error.UnknownObject", true},
        {"no KWin on the bus", false},
    };
    for (const auto& [what, onBus] : cases) {
        portal.runs.clear();
        makeTool();
        if (onBus) {
            kwin->refuseWith = QString::fromLatin1(what);
        } else {
            bus.server().unregisterService(QStringLiteral("org.kde.KWin"));
        }
        ASSERT_TRUE(launch(QStringLiteral("area")).started);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.runs.isEmpty(); }, waitLimitMs)) << what;
        EXPECT_EQ(portal.runs.last().arguments,
                  (QStringList{QStringLiteral("--mode"), QStringLiteral("area"), outputPath}))
            << what;
        portal.finish(0);
        ASSERT_TRUE(finished.has_value()) << what;
        EXPECT_EQ(finished->status, 0) << what;
        EXPECT_TRUE(tool->fallenBack()) << what;

        // From then on KWin is not asked again.
        kwin->refuseWith.clear();
        const size_t askedBefore = kwin->asked.size();
        ASSERT_TRUE(launch(QStringLiteral("screen")).started);
        EXPECT_EQ(portal.runs.size(), 2) << what;
        bus.roundTrip();
        EXPECT_EQ(kwin->asked.size(), askedBefore) << what;
    }
}

TEST_F(KWinScreenshotToolTest, TerminatingDropsEveryCaptureWithoutAnAnswer) {
    launchAndWaitForKWin(QStringLiteral("window"));
    tool->terminateAll();
    kwin->answer(quarteredPicture());
    bus.roundTrip();
    QTest::qWait(0);
    EXPECT_FALSE(finished.has_value());
    EXPECT_EQ(portal.terminateAllCalls, 1);
    EXPECT_FALSE(QFile::exists(outputPath));
}

}  // namespace

#include "KWinScreenshotToolTest.moc"
