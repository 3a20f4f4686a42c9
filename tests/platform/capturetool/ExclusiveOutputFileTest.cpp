#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/linux/capturetool/ExclusiveOutputFile.h"
#include "support/TestFiles.h"

namespace {

using Outcome = ExclusiveOutputFile::Outcome;

const std::vector<std::uint8_t> somePng(100000, 0x42);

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
    ASSERT_TRUE(QFile::link(qpath("nowhere.png"), qpath("dangling.png")));

    for (const char* name : {"existing.png", "link.png", "dangling.png"}) {
        EXPECT_TRUE(ExclusiveOutputFile::taken(path(name))) << name;
        const auto result = ExclusiveOutputFile::write(path(name), somePng);
        EXPECT_EQ(result.outcome, Outcome::AlreadyExists) << name;
        EXPECT_NE(result.message.find("already exists"), std::string::npos) << result.message;
    }

    EXPECT_EQ(TestFiles::readFile(qpath("existing.png")), "keep me");
    EXPECT_EQ(TestFiles::readFile(qpath("target.png")), "target");
    EXPECT_FALSE(QFileInfo::exists(qpath("nowhere.png")));
    EXPECT_FALSE(ExclusiveOutputFile::taken(path("free.png")));
}

TEST_F(ExclusiveOutputFileTest, AMissingFolderIsAFailure) {
    const auto result = ExclusiveOutputFile::write(path("missing/new.png"), somePng);

    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.message.find("missing/new.png"), std::string::npos) << result.message;
}

// A file size limit fails the write part-way, as a full disk does.
TEST_F(ExclusiveOutputFileTest, AWriteThatFailsPartWayLeavesNoFile) {
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const auto result = ExclusiveOutputFile::write(path("full.png"), somePng);

    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(qpath("full.png")));
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

}  // namespace
