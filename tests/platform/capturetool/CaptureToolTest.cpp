// The capture tool's answers that need no X server: help, usage errors, an
// output path that is taken, and no display at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CaptureToolRunner.h"
#include "support/TestFiles.h"

namespace {

TEST(CaptureToolTest, HelpPrintsUsageOnStandardOutput) {
    const auto result = CaptureToolRunner::run({QStringLiteral("--help")});

    EXPECT_EQ(result.exitCode, 0);
    // Only the beginning is compared, so the rest of the help text may change freely.
    EXPECT_TRUE(result.standardOutput.startsWith("Usage: clipwren-capture --mode"));
    EXPECT_TRUE(result.standardError.isEmpty());
}

TEST(CaptureToolTest, AUsageErrorExitsWithTwoAndSaysWhy) {
    const auto result = CaptureToolRunner::run(
        {QStringLiteral("--mode"), QStringLiteral("everything"), QStringLiteral("out.png")});

    // Status 2 stands for a request the tool refuses, as opposed to 3 for a capture that fails.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.standardError.startsWith("clipwren-capture: unknown mode 'everything'"))
        << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.isEmpty());
}

TEST(CaptureToolTest, ATakenOutputPathIsRefusedAndLeftAlone) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.png"));
    const QString target = dir.filePath(QStringLiteral("target.png"));
    const QString link = dir.filePath(QStringLiteral("link.png"));
    TestFiles::writeFile(existing, "keep me");
    TestFiles::writeFile(target, "target");
    // Writing through the link would change target.png, and replacing the link would leave a plain
    // file; the checks at the end cover both.
    ASSERT_TRUE(QFile::link(target, link));

    // The answer is 2 even where no display exists, so the path has to be checked before the
    // display is opened; otherwise the status would be 3.
    for (const QString& path : {existing, link}) {
        const auto result =
            CaptureToolRunner::run({QStringLiteral("--mode"), QStringLiteral("screen"), path});
        EXPECT_EQ(result.exitCode, 2) << path.toStdString();
        EXPECT_TRUE(result.standardError.contains("already exists"))
            << result.standardError.toStdString();
    }

    EXPECT_EQ(TestFiles::readFile(existing), "keep me");
    EXPECT_EQ(TestFiles::readFile(target), "target");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(CaptureToolTest, WithoutADisplayItFailsAndWritesNothing) {
    QTemporaryDir dir;
    // This is a copy for the child process; the test program keeps its own DISPLAY.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    const QString output = dir.filePath(QStringLiteral("out.png"));

    // The modes share one output path. A file left by one round would make the next answer 2
    // instead of 3.
    for (const char* mode : {"screen", "area", "window"}) {
        const auto result = CaptureToolRunner::run(
            {QStringLiteral("--mode"), QString::fromLatin1(mode), output}, environment);
        EXPECT_EQ(result.exitCode, 3) << mode;
        EXPECT_TRUE(result.standardError.startsWith("clipwren-capture: cannot open the X display"))
            << result.standardError.toStdString();
    }
    // The whole directory is checked, so a temporary file left beside the output would be noticed
    // too.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace
