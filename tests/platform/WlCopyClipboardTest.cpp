#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/linux/session/WlCopyClipboard.h"

namespace {

// A stand-in for wl-copy: records its arguments and what it was given, then
// serves until it is ended, or ends by itself (another program copied) once
// the file `taken` appears. Each run writes files of its own and publishes
// them only once it has read everything: a run that was killed meanwhile
// leaves its `cat` behind, which must not write into the next run's files.
class FakeWlCopy {
public:
    FakeWlCopy() {
        const QString script =
            QStringLiteral(
                "#!/bin/sh\n"
                "printf '%s\\n' \"$@\" > '%1/arguments.'$$\n"
                "cat > '%1/offered.'$$ || exit 1\n"
                "mv '%1/arguments.'$$ '%1/arguments' && mv '%1/offered.'$$ '%1/offered'\n"
                "while [ ! -e '%1/taken' ]; do sleep 0.05; done\n")
                .arg(folder.path());
        QFile file(program());
        file.open(QIODevice::WriteOnly);
        file.write(script.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString program() const { return folder.filePath(QStringLiteral("wl-copy")); }
    QByteArray read(const QString& name) const {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool offered() const { return QFile::exists(folder.filePath(QStringLiteral("offered"))); }
    void takeTheClipboard() const {
        QFile file(folder.filePath(QStringLiteral("taken")));
        file.open(QIODevice::WriteOnly);
    }

    QTemporaryDir folder;
};

TEST(WlCopyClipboardTest, ServesThePngUntilAnotherProgramCopies) {
    FakeWlCopy wlCopy;
    WlCopyClipboard clipboard(wlCopy.program());
    const QByteArray png("\x89PNG\r\n\x1a\n pixels", 16);

    ASSERT_TRUE(clipboard.offer(png, 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wlCopy.offered(); }, 10000));
    EXPECT_EQ(wlCopy.read(QStringLiteral("offered")), png);
    EXPECT_EQ(wlCopy.read(QStringLiteral("arguments")),
              QByteArray("--foreground\n--type\nimage/png\n"));
    EXPECT_TRUE(clipboard.holds(7));
    EXPECT_FALSE(clipboard.holds(8));

    wlCopy.takeTheClipboard();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clipboard.holds(7); }, 10000));
}

TEST(WlCopyClipboardTest, ServesTextAsUtf8PlainTextInPlaceOfThePicture) {
    FakeWlCopy wlCopy;
    WlCopyClipboard clipboard(wlCopy.program());
    ASSERT_TRUE(clipboard.offer(QByteArray("png"), 3));

    ASSERT_TRUE(clipboard.offerText(QStringLiteral("Grüße\nzweite Zeile")));

    EXPECT_FALSE(clipboard.holds(3)) << "the picture is no longer offered";
    // The picture's server may have written its file before it was ended.
    const QByteArray text = QStringLiteral("Grüße\nzweite Zeile").toUtf8();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return wlCopy.read(QStringLiteral("offered")) == text; }, 10000));
    EXPECT_EQ(wlCopy.read(QStringLiteral("arguments")),
              QByteArray("--foreground\n--type\ntext/plain;charset=utf-8\n"));
}

TEST(WlCopyClipboardTest, ANewOfferOrAClearEndsTheServerOfTheOldOne) {
    FakeWlCopy wlCopy;
    WlCopyClipboard clipboard(wlCopy.program());
    ASSERT_TRUE(clipboard.offer(QByteArray("first"), 1));
    ASSERT_TRUE(clipboard.offer(QByteArray("second"), 2));
    EXPECT_FALSE(clipboard.holds(1));
    EXPECT_TRUE(clipboard.holds(2));

    clipboard.clear();
    EXPECT_FALSE(clipboard.holds(2));
}

TEST(WlCopyClipboardTest, AMissingProgramOffersNothing) {
    QTemporaryDir folder;
    WlCopyClipboard clipboard(folder.filePath(QStringLiteral("wl-copy")));
    EXPECT_FALSE(clipboard.offer(QByteArray("png"), 1));
    EXPECT_FALSE(clipboard.holds(1));
}

}  // namespace
