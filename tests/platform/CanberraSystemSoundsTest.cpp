#include <gtest/gtest.h>

#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <memory>

#include "ScopedEnvironmentVariable.h"
#include "platform/linux/CanberraSystemSounds.h"
#include "support/TestFiles.h"

namespace {

constexpr int waitLimitMs = 10000;

TEST(CanberraSystemSoundsTest, TheCaptureSoundIsTheFreedesktopScreenCaptureEvent) {
    EXPECT_EQ(CanberraSystemSounds::eventId(QStringLiteral("Tink")),
              QStringLiteral("screen-capture"));
    EXPECT_TRUE(CanberraSystemSounds::eventId(QStringLiteral("Nonexistent")).isEmpty());
}

TEST(CanberraSystemSoundsTest, PlayingWithoutASoundDeviceIsHarmless) {
    // No sound device at all, whatever the machine has: ALSA reads an empty
    // configuration, so it knows no device and loads none of its plugins.
    QTemporaryDir dir;
    const QString emptyConfiguration = dir.filePath(QStringLiteral("asound.conf"));
    TestFiles::writeFile(emptyConfiguration, {});
    const ScopedEnvironmentVariable alsa("ALSA_CONFIG_PATH", emptyConfiguration.toUtf8());
    // Requests fail quietly, and the sounds object still shuts down cleanly
    // with requests in flight.
    CanberraSystemSounds sounds;
    for (int i = 0; i < 3; ++i) {
        sounds.play(QStringLiteral("Tink"));
    }
    sounds.play(QStringLiteral("Nonexistent"));
}

TEST(CanberraSystemSoundsTest, RequestsInHandArePlayedBeforeItGoes) {
    auto played = std::make_shared<QList<QByteArray>>();
    auto lock = std::make_shared<QMutex>();
    {
        CanberraSystemSounds sounds([played, lock](const QByteArray& eventId) {
            const QMutexLocker locker(lock.get());
            played->append(eventId);
        });
        sounds.play(QStringLiteral("Tink"));
        sounds.play(QStringLiteral("Nonexistent"));
        sounds.play(QStringLiteral("Tink"));
    }

    const QMutexLocker locker(lock.get());
    EXPECT_EQ(*played, (QList<QByteArray>{"screen-capture", "screen-capture"}));
}

// A sound server that takes a request and never answers.
struct StuckServer {
    QSemaphore entered;
    QSemaphore answer;
    QSemaphore returned;
    QAtomicInt calls = 0;
};

TEST(CanberraSystemSoundsTest, ASoundServerThatNeverAnswersDoesNotHoldUpQuitting) {
    auto server = std::make_shared<StuckServer>();
    {
        CanberraSystemSounds sounds(
            [server](const QByteArray&) {
                server->calls.fetchAndAddOrdered(1);
                server->entered.release();
                server->answer.acquire();
                server->returned.release();
            },
            std::chrono::milliseconds(0));
        sounds.play(QStringLiteral("Tink"));
        sounds.play(QStringLiteral("Tink"));  // waits behind the stuck one
        ASSERT_TRUE(server->entered.tryAcquire(1, waitLimitMs));
    }
    // Reaching this line is the point: the destructor came back.

    // Once the server answers after all, the request ends and nothing queued follows it.
    server->answer.release();
    ASSERT_TRUE(server->returned.tryAcquire(1, waitLimitMs));
    EXPECT_EQ(server->calls.loadAcquire(), 1);
}

}  // namespace
