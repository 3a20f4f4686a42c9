/*
 * Checks that bytes written to a path end up as a complete new file, or leave neither a partial
 * file nor a change to what was there. The one-shot write and the stream are held to the same
 * promises: the stream creates its file on construction, takes parts, and keeps the file only
 * after a successful finish. The tests work in a temporary directory and look at the results
 * through Qt, apart from the code under test. Two of them lower the process-wide file size limit
 * to make a write fail, and must put it back before they check anything.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/linux/capturetool/ExclusiveOutputFile.h"
#include "support/TestFiles.h"

namespace {

using Outcome = ExclusiveOutputFile::Outcome;

// Not a real PNG, since only the bytes are compared. The size matters: it is far above the 4096
// byte limit set below.
const std::vector<std::uint8_t> somePng(100000, 0x42);

// Googletest builds a new fixture for each test, so each starts with its own empty directory,
// deleted with the fixture. The checks that the directory is empty rely on this.
class ExclusiveOutputFileTest : public testing::Test {
protected:
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QString qpath(const char* name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(ExclusiveOutputFileTest, WritesEveryByteToANewFile) {
    const auto result = ExclusiveOutputFile::write(path("new.png"), somePng);

    EXPECT_EQ(result.outcome, Outcome::Written) << result.message;
    const QByteArray written = TestFiles::readFile(qpath("new.png"));
    EXPECT_EQ(written,
              QByteArray(reinterpret_cast<const char*>(somePng.data()), qsizetype(somePng.size())));
}

TEST_F(ExclusiveOutputFileTest, NeverWritesThroughAnExistingNameOrLink) {
    TestFiles::writeFile(qpath("existing.png"), "keep me");
    TestFiles::writeFile(qpath("target.png"), "target");
    ASSERT_TRUE(QFile::link(qpath("target.png"), qpath("link.png")));
    // The link's target does not exist, so a check that follows links would call the name free,
    // and an ordinary creating open would make nowhere.png through it.
    ASSERT_TRUE(QFile::link(qpath("nowhere.png"), qpath("dangling.png")));

    for (const char* name : {"existing.png", "link.png", "dangling.png"}) {
        EXPECT_TRUE(ExclusiveOutputFile::taken(path(name))) << name;
        const auto result = ExclusiveOutputFile::write(path(name), somePng);
        EXPECT_EQ(result.outcome, Outcome::AlreadyExists) << name;
        EXPECT_NE(result.message.find("already exists"), std::string::npos) << result.message;
    }

    // The outcome alone does not prove that nothing was touched, so the old contents and the link
    // targets are looked at too.
    EXPECT_EQ(TestFiles::readFile(qpath("existing.png")), "keep me");
    EXPECT_EQ(TestFiles::readFile(qpath("target.png")), "target");
    EXPECT_FALSE(QFileInfo::exists(qpath("nowhere.png")));
    EXPECT_FALSE(ExclusiveOutputFile::taken(path("free.png")));
}

TEST_F(ExclusiveOutputFileTest, AMissingFolderIsAFailure) {
    // The folder is not created on the way, and the outcome must differ from that of a taken name.
    const auto result = ExclusiveOutputFile::write(path("missing/new.png"), somePng);

    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("missing/new.png"), std::string::npos) << result.message;
}

// A file size limit fails the write part-way, as a full disk does.
TEST_F(ExclusiveOutputFileTest, AWriteThatFailsPartWayLeavesNoFile) {
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write call fails with an error instead.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit drops. The hard limit stays, because an unprivileged process could not
    // raise it again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const auto result = ExclusiveOutputFile::write(path("full.png"), somePng);

    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(qpath("full.png")));
    // Also catches a leftover under some other name than full.png.
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

// The streamed file: created at once and exclusively, written in parts, kept
// only when finished whole.
TEST_F(ExclusiveOutputFileTest, AStreamWritesItsPartsInOrder) {
    ExclusiveOutputFile::Stream file(path("streamed.png"));
    // Written here means only that the file was created; no bytes have been appended yet.
    ASSERT_EQ(file.opened().outcome, Outcome::Written) << file.opened().message;
    EXPECT_TRUE(QFileInfo::exists(qpath("streamed.png")));

    // The parts start at 0, 30000, 60000 and 90000; std::min cuts the last one to 10000 bytes.
    for (std::size_t at = 0; at < somePng.size(); at += 30000) {
        ASSERT_TRUE(
            file.append(somePng.data() + at, std::min<std::size_t>(30000, somePng.size() - at)));
    }
    const auto result = file.finish();

    EXPECT_EQ(result.outcome, Outcome::Written) << result.message;
    EXPECT_EQ(TestFiles::readFile(qpath("streamed.png")),
              QByteArray(reinterpret_cast<const char*>(somePng.data()), qsizetype(somePng.size())));
}

TEST_F(ExclusiveOutputFileTest, AStreamNeverOpensAnExistingNameOrLink) {
    TestFiles::writeFile(qpath("existing.png"), "keep me");
    ASSERT_TRUE(QFile::link(qpath("nowhere.png"), qpath("dangling.png")));

    for (const char* name : {"existing.png", "dangling.png"}) {
        ExclusiveOutputFile::Stream file(path(name));
        EXPECT_EQ(file.opened().outcome, Outcome::AlreadyExists) << name;
        // After a failed open, append refuses and finish repeats the first outcome, so the reason
        // is not lost.
        EXPECT_FALSE(file.append(somePng.data(), somePng.size()));
        EXPECT_EQ(file.finish().outcome, Outcome::AlreadyExists) << name;
    }

    EXPECT_EQ(TestFiles::readFile(qpath("existing.png")), "keep me");
    EXPECT_FALSE(QFileInfo::exists(qpath("nowhere.png")));
}

// Whatever stops a stream before it is finished (an exception in the encoder,
// a refused write) takes the partial file with it.
TEST_F(ExclusiveOutputFileTest, AStreamLeftUnfinishedLeavesNoFile) {
    {
        // The inner block ends the stream's life without a call to finish, so its destructor has
        // to remove the file.
        ExclusiveOutputFile::Stream file(path("partial.png"));
        ASSERT_EQ(file.opened().outcome, Outcome::Written);
        ASSERT_TRUE(file.append(somePng.data(), 5000));
        EXPECT_TRUE(QFileInfo::exists(qpath("partial.png")));
    }
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(ExclusiveOutputFileTest, AStreamWhoseWriteFailsPartWayLeavesNoFile) {
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    ExclusiveOutputFile::Stream file(path("full.png"));
    // The answers are stored and checked later: an ASSERT here would return with the limit still
    // in force.
    const bool firstPart = file.append(somePng.data(), 3000);
    // The first part ends at 3000, below 4096. This one would end at 6000, so it can fit at most
    // 1096 bytes and must fail.
    const bool secondPart = file.append(somePng.data(), 3000);
    const bool afterFailure = file.append(somePng.data(), 10);
    const auto result = file.finish();

    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(firstPart);
    EXPECT_FALSE(secondPart);
    EXPECT_FALSE(afterFailure);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("cannot write"), std::string::npos) << result.message;
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

}  // namespace
