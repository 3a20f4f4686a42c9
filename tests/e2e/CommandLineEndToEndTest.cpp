// The command line as scripts and desktop shortcuts use it: a second launch
// with a request makes the running Clipwren act on it and exits 0; help,
// version and usage errors answer on their own, without a display.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

using CommandLineEndToEndTest = ClipwrenDesktopTest;

TEST_F(CommandLineEndToEndTest, CaptureScreenFromASecondLaunchSavesAFileWithoutAToolbar) {
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0);

    const auto run = waitForToolEnd();
    ASSERT_TRUE(run.has_value()) << "the capture tool did not run to its end\n"
                                 << app_.log().toStdString();
    EXPECT_EQ(run->exitStatus, 0);
    EXPECT_EQ(run->arguments.mid(0, 2), QStringList({"--mode", "screen"}))
        << "not a whole-screen capture";

    const QDir saveFolder(home_.home() + QStringLiteral("/Desktop/Clipwren"));
    QStringList saved;
    ASSERT_TRUE(e2e::waitUntil([&] {
        saved = saveFolder.entryList({QStringLiteral("*.png")}, QDir::Files);
        return !saved.isEmpty();
    })) << "no file appeared in "
        << saveFolder.path().toStdString();
    EXPECT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    EXPECT_FALSE(visibleToolbar().has_value()) << "a direct capture shows no toolbar";
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

// --- Answers that need no display and no running Clipwren ------------------

struct Answer {
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Runs the binary with nothing in its environment but a search path: no
// display, no session bus, no home.
Answer runWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    QProcess process;
    process.setProcessEnvironment(bare);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(CLIPWREN_BINARY), arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return Answer{process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                  QString::fromLocal8Bit(process.readAllStandardError())};
}

const QString usageLine =
    QStringLiteral("Usage: clipwren [--capture area|window|screen [--delay SECONDS] | --settings]");

TEST(CommandLineWithoutDisplayTest, HelpGoesToStandardOutputWithSuccess) {
    const Answer answer = runWithoutDisplay({QStringLiteral("--help")});

    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_TRUE(answer.standardOutput.startsWith(usageLine)) << answer.standardOutput.toStdString();
    EXPECT_TRUE(answer.standardError.isEmpty()) << answer.standardError.toStdString();
}

TEST(CommandLineWithoutDisplayTest, VersionGoesToStandardOutputWithSuccess) {
    const Answer answer = runWithoutDisplay({QStringLiteral("--version")});

    EXPECT_EQ(answer.exitCode, 0);
    static const QRegularExpression version(QStringLiteral(R"(^clipwren \d+\.\d+\.\d+\n$)"));
    EXPECT_TRUE(version.match(answer.standardOutput).hasMatch())
        << answer.standardOutput.toStdString();
    EXPECT_TRUE(answer.standardError.isEmpty()) << answer.standardError.toStdString();
}

TEST(CommandLineWithoutDisplayTest, UsageErrorsGoToStandardErrorWithCodeTwo) {
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--capture"), QStringLiteral("bogus")},
          QStringList{QStringLiteral("--capture")}, QStringList{QStringLiteral("--frobnicate")},
          QStringList{QStringLiteral("stray")}}) {
        const Answer answer = runWithoutDisplay(arguments);

        EXPECT_EQ(answer.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(answer.standardOutput.isEmpty()) << answer.standardOutput.toStdString();
        EXPECT_TRUE(answer.standardError.startsWith(QStringLiteral("clipwren: ")))
            << answer.standardError.toStdString();
        EXPECT_TRUE(answer.standardError.contains(usageLine)) << answer.standardError.toStdString();
    }
}

}  // namespace
