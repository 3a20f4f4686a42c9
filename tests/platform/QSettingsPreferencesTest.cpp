#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/QSettingsPreferences.h"
#include "support/TestFiles.h"

namespace {

using TestFiles::readFile;
using TestFiles::writeFile;

class QSettingsPreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString filePath = dir.filePath(QStringLiteral("clipwren/clipwren.conf"));
};

// --- Reading what is in the file -------------------------------------------------

struct StoredCase {
    const char* name;
    QByteArray fileContents;
    std::optional<QString> text;
    std::optional<QByteArray> bytes;

    friend void PrintTo(const StoredCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class StoredValueTest : public QSettingsPreferencesTest,
                        public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValueTest, ReadsTextAndBytesAsStored) {
    writeFile(filePath, GetParam().fileContents);
    const QSettingsPreferences preferences(filePath);

    EXPECT_EQ(preferences.text(QStringLiteral("key")), GetParam().text);
    EXPECT_EQ(preferences.bytes(QStringLiteral("key")), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredValueTest,
    ::testing::Values(
        StoredCase{"PlainText", "[General]\nkey=Clipwren {date}\n", u"Clipwren {date}"_qs,
                   "Clipwren {date}"},
        StoredCase{"TopLevelKeyIsGeneral", "key=PNG\n", u"PNG"_qs, "PNG"},
        StoredCase{"EmptyValueIsEmptyText", "[General]\nkey=\n", u""_qs, ""},
        StoredCase{"NumberIsText", "[General]\nkey=1\n", u"1"_qs, "1"},
        StoredCase{"QuotedCommaIsText", "[General]\nkey=\"a, b\"\n", u"a, b"_qs, "a, b"},
        StoredCase{"UnquotedCommaIsAListNotText", "[General]\nkey=a, b\n", std::nullopt,
                   std::nullopt},
        StoredCase{"ByteArrayIsNotText", "[General]\nkey=@ByteArray(/home/u/Pictures)\n",
                   std::nullopt, "/home/u/Pictures"},
        StoredCase{"VariantIsNeither", "[General]\nkey=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n",
                   std::nullopt, std::nullopt},
        StoredCase{"InvalidIsNeither", "[General]\nkey=@Invalid()\n", std::nullopt, std::nullopt},
        StoredCase{"EscapedUnicodeText", "[General]\nkey=caf\\xe9\n", u"café"_qs, "caf\xc3\xa9"},
        StoredCase{"OtherGroupIsAbsent", "[Other]\nkey=x\n", std::nullopt, std::nullopt},
        StoredCase{"KeysAreCaseSensitive", "[General]\nKey=x\n", std::nullopt, std::nullopt},
        StoredCase{"BrokenLinesAroundAreSkipped", "[General\nnonsense\n[General]\nkey=x\n", u"x"_qs,
                   "x"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(QSettingsPreferencesTest, MissingFileReadsAsAbsent) {
    const QSettingsPreferences preferences(filePath);

    EXPECT_EQ(preferences.text(QStringLiteral("hasCompletedOnboarding")), std::nullopt);
    EXPECT_EQ(preferences.bytes(QStringLiteral("saveFolder")), std::nullopt);
}

TEST_F(QSettingsPreferencesTest, GarbageFileReadsAsAbsentAndIsReplacedOnTheNextWrite) {
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage.append(char((i * 7919 + 13) % 256));
    }
    writeFile(filePath, garbage);
    {
        QSettingsPreferences preferences(filePath);
        EXPECT_EQ(preferences.text(QStringLiteral("imageFormat")), std::nullopt);
        EXPECT_EQ(preferences.bytes(QStringLiteral("saveFolder")), std::nullopt);
        preferences.setText(QStringLiteral("imageFormat"), QStringLiteral("JPG"));
    }
    const QSettingsPreferences reopened(filePath);
    EXPECT_EQ(reopened.text(QStringLiteral("imageFormat")), u"JPG"_qs);
}

TEST_F(QSettingsPreferencesTest, DirectoryInPlaceOfTheFileReadsAsAbsent) {
    QDir().mkpath(filePath);
    QSettingsPreferences preferences(filePath);

    EXPECT_EQ(preferences.text(QStringLiteral("key")), std::nullopt);
    preferences.setText(QStringLiteral("key"), QStringLiteral("kept in memory"));
    EXPECT_EQ(preferences.text(QStringLiteral("key")), u"kept in memory"_qs);
}

// --- Writing ---------------------------------------------------------------------

class TextRoundTripTest : public QSettingsPreferencesTest,
                          public ::testing::WithParamInterface<QString> {};

TEST_P(TextRoundTripTest, WrittenTextReadsBackAsTheSameText) {
    QSettingsPreferences(filePath).setText(QStringLiteral("filenameFormat"), GetParam());

    const QSettingsPreferences reopened(filePath);
    EXPECT_EQ(reopened.text(QStringLiteral("filenameFormat")), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, TextRoundTripTest,
                         ::testing::Values(u"Clipwren {date} at {time}"_qs, u""_qs, u"a, b, c"_qs,
                                           u"  padded  "_qs, u"\"quoted\""_qs,
                                           u"@ByteArray(not bytes)"_qs, u"@Invalid()"_qs,
                                           u"semi;colon # hash"_qs, u"back\\slash"_qs,
                                           u"two\nlines"_qs, u"key=value"_qs, u"[General]"_qs,
                                           u"ünïcödé 📸"_qs));

TEST_F(QSettingsPreferencesTest, BytesRoundTripAndAreNotText) {
    const char raw[] = "\x00\xff\x01/home/u\n\"x\"";
    const QByteArray binary(raw, sizeof(raw) - 1);
    QSettingsPreferences(filePath).setBytes(QStringLiteral("saveFolder"), binary);

    const QSettingsPreferences reopened(filePath);
    EXPECT_EQ(reopened.bytes(QStringLiteral("saveFolder")), binary);
    EXPECT_EQ(reopened.text(QStringLiteral("saveFolder")), std::nullopt);
}

TEST_F(QSettingsPreferencesTest, WritesEachValueAtOnceUnderItsExactKeyInGeneral) {
    QSettingsPreferences preferences(filePath);
    preferences.setBool(QStringLiteral("hasCompletedOnboarding"), true);
    preferences.setText(QStringLiteral("imageFormat"), QStringLiteral("JPG"));

    // Still open: the file already holds both values.
    const QByteArray contents = readFile(filePath);
    EXPECT_TRUE(contents.startsWith("[General]\n")) << contents.constData();
    EXPECT_TRUE(contents.contains("\nhasCompletedOnboarding=true\n")) << contents.constData();
    EXPECT_TRUE(contents.contains("\nimageFormat=JPG\n")) << contents.constData();
}

TEST_F(QSettingsPreferencesTest, RemovedKeyIsAbsentAfterReopening) {
    QSettingsPreferences preferences(filePath);
    preferences.setBytes(QStringLiteral("saveFolder"), "/home/u/Pictures");
    preferences.setText(QStringLiteral("imageFormat"), QStringLiteral("PNG"));
    preferences.remove(QStringLiteral("saveFolder"));

    const QSettingsPreferences reopened(filePath);
    EXPECT_EQ(reopened.bytes(QStringLiteral("saveFolder")), std::nullopt);
    EXPECT_EQ(reopened.text(QStringLiteral("imageFormat")), u"PNG"_qs);
}

TEST_F(QSettingsPreferencesTest, UnwritableLocationKeepsValuesInMemory) {
    // A plain file where the directory should be: nothing can be created below it.
    writeFile(dir.filePath(QStringLiteral("blocked")), "not a directory");
    const QString blockedPath = dir.filePath(QStringLiteral("blocked/clipwren.conf"));
    QSettingsPreferences preferences(blockedPath);

    preferences.setText(QStringLiteral("filenameFormat"), QStringLiteral("Shot {time}"));
    preferences.setBytes(QStringLiteral("saveFolder"), "/srv/shots");
    preferences.remove(QStringLiteral("missing"));

    EXPECT_EQ(preferences.text(QStringLiteral("filenameFormat")), u"Shot {time}"_qs);
    EXPECT_EQ(preferences.bytes(QStringLiteral("saveFolder")), "/srv/shots");
}

QStringList capturedWarnings;

TEST_F(QSettingsPreferencesTest, UnwritableLocationIsReportedOnceOnStderr) {
    writeFile(dir.filePath(QStringLiteral("blocked")), "not a directory");
    QSettingsPreferences preferences(dir.filePath(QStringLiteral("blocked/clipwren.conf")));
    capturedWarnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            capturedWarnings.append(message);
        });

    preferences.setBool(QStringLiteral("hasCompletedOnboarding"), true);
    preferences.setText(QStringLiteral("onboardingPage"), QStringLiteral("3"));
    preferences.remove(QStringLiteral("onboardingPage"));
    qInstallMessageHandler(previous);

    ASSERT_EQ(capturedWarnings.size(), 1);
    EXPECT_TRUE(capturedWarnings.first().contains(u"settings cannot be saved"_qs))
        << capturedWarnings.first().toStdString();
}

TEST(QSettingsPreferencesLocationTest, FollowsXdgConfigHomeElseHomeConfig) {
    {
        const ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(QSettingsPreferences::defaultFilePath(), u"/srv/conf/clipwren/clipwren.conf"_qs);
    }
    const ScopedEnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(QSettingsPreferences::defaultFilePath(),
              QDir::homePath() + u"/.config/clipwren/clipwren.conf"_qs);
}

}  // namespace
