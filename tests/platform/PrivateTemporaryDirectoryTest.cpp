#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/PrivateTemporaryDirectory.h"

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

class PrivateTemporaryDirectoryTest : public ::testing::Test {
protected:
    PrivateTemporaryDirectoryTest() {
        QDir().mkpath(runtime);
        QDir().mkpath(tmp);
    }

    QTemporaryDir base;
    QString runtime = base.filePath(QStringLiteral("runtime"));
    QString tmp = base.filePath(QStringLiteral("tmp"));
    ScopedEnvironmentVariable runtimeVariable{"XDG_RUNTIME_DIR", runtime.toUtf8()};
    ScopedEnvironmentVariable tmpVariable{"TMPDIR", tmp.toUtf8()};
    QString runtimeChoice = runtime + QStringLiteral("/clipwren");
    QString fallbackChoice = tmp + QStringLiteral("/clipwren-") + QString::number(::geteuid());
    PrivateTemporaryDirectory directory;
};

TEST_F(PrivateTemporaryDirectoryTest, CreatedPrivateInTheRuntimeDirectory) {
    EXPECT_EQ(directory.path(), runtimeChoice);
    EXPECT_EQ(modeOf(runtimeChoice), 0700u);
}

TEST_F(PrivateTemporaryDirectoryTest, RecreatedWhenRemovedMeanwhile) {
    ASSERT_EQ(directory.path(), runtimeChoice);
    ASSERT_TRUE(QDir(runtimeChoice).removeRecursively());

    EXPECT_EQ(directory.path(), runtimeChoice);
    EXPECT_EQ(modeOf(runtimeChoice), 0700u);
}

TEST_F(PrivateTemporaryDirectoryTest, LooserModeOfOurDirectoryIsTightened) {
    ASSERT_EQ(::mkdir(QFile::encodeName(runtimeChoice).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(runtimeChoice).constData(), 0777), 0);

    EXPECT_EQ(directory.path(), runtimeChoice);
    EXPECT_EQ(modeOf(runtimeChoice), 0700u);
}

TEST_F(PrivateTemporaryDirectoryTest, FallsBackToTmpWithoutAUsableRuntimeDirectory) {
    for (const std::optional<QByteArray>& unusable :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""),
          std::optional<QByteArray>("relative/runtime"),
          std::optional<QByteArray>((base.path() + u"/missing"_qs).toUtf8())}) {
        const ScopedEnvironmentVariable variable("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(directory.path(), fallbackChoice) << unusable.value_or("(unset)").constData();
        EXPECT_EQ(modeOf(fallbackChoice), 0700u);
    }
}

// Something planted where our directory goes is never used, whatever it points at.
struct PlantedCase {
    const char* name;
    std::function<void(const QString& path, const QString& base)> plant;

    friend void PrintTo(const PlantedCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class PlantedDirectoryTest : public PrivateTemporaryDirectoryTest,
                             public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedDirectoryTest, IsRefusedInFavourOfTheFallback) {
    GetParam().plant(runtimeChoice, base.path());
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }

    EXPECT_EQ(directory.path(), fallbackChoice);
}

TEST_P(PlantedDirectoryTest, LeavesNothingWhenBothPlacesArePlanted) {
    GetParam().plant(runtimeChoice, base.path());
    GetParam().plant(fallbackChoice, base.path());
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }

    EXPECT_EQ(directory.path(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedDirectoryTest,
    ::testing::Values(PlantedCase{"SymlinkToAPrivateDirectory",
                                  [](const QString& path, const QString& base) {
                                      const QString target = base + u"/elsewhere"_qs;
                                      QDir().mkpath(target);
                                      QFile::setPermissions(target, QFile::ReadOwner |
                                                                        QFile::WriteOwner |
                                                                        QFile::ExeOwner);
                                      ASSERT_TRUE(QFile::link(target, path));
                                  }},
                      PlantedCase{"DanglingSymlink",
                                  [](const QString& path, const QString& base) {
                                      ASSERT_TRUE(QFile::link(base + u"/nowhere"_qs, path));
                                  }},
                      PlantedCase{"RegularFile",
                                  [](const QString& path, const QString&) {
                                      QFile file(path);
                                      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                  }},
                      PlantedCase{"DirectoryOfAnotherUser",
                                  [](const QString& path, const QString&) {
                                      const QByteArray native = QFile::encodeName(path);
                                      ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
                                      if (::chown(native.constData(), 65534, 65534) != 0) {
                                          GTEST_SKIP()
                                              << "needs permission to give a directory away";
                                      }
                                  }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PrivateTemporaryDirectoryTest, RemovesOnlyLeftoverCaptureAndPreviewFiles) {
    const auto path = directory.path();
    ASSERT_TRUE(path.has_value());
    const QDir dir(*path);
    const QStringList leftovers{u"Clipwren-0F8E3C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6.png"_qs,
                                u"Clipwren-x.png"_qs};
    const QStringList kept{u"Clipwren-x.png.part"_qs, u"Preview.png"_qs, u"reopen.lock"_qs,
                           u"clipwren-x.png"_qs};
    for (const QString& name : leftovers + kept) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(dir.mkdir(u"Clipwren-folder.png"_qs));
    ASSERT_TRUE(dir.mkdir(TemporaryDirectory::previewFolderName));
    QFile preview(dir.filePath(TemporaryDirectory::previewFolderName + u"/Shot.png"_qs));
    ASSERT_TRUE(preview.open(QIODevice::WriteOnly));
    preview.close();

    directory.removeLeftoverCaptures();

    QStringList expected = kept + QStringList{u"Clipwren-folder.png"_qs};
    expected.sort();
    QStringList remaining = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    remaining.sort();
    EXPECT_EQ(remaining, expected);
}

}  // namespace
