// The capture tool's wlroots backend end to end, against fake grim and slurp
// scripts put first on PATH: what they are asked, and what the tool makes of
// their answers. No display is needed.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "CaptureToolRunner.h"
#include "platform/linux/capturetool/CaptureThumbnail.h"
#include "support/TestFiles.h"

namespace {

// Bounds the waits of the one test that handles QProcess itself; the others wait inside
// CaptureToolRunner.
constexpr int waitLimitMs = 15000;

// A picture with every pixel different, as grim would write it with -t ppm.
struct Picture {
    int width = 0;
    int height = 0;
    // Three bytes a pixel, rows from the top without padding, so the size is width * height * 3.
    // expectWritten() computes row offsets from that.
    QByteArray pixels;

    QByteArray ppm() const {
        return "P6\n" + QByteArray::number(width) + " " + QByteArray::number(height) + "\n255\n" +
               pixels;
    }
};

Picture noise(int width, int height) {
    Picture picture{width, height, QByteArray(qsizetype(width) * height * 3, Qt::Uninitialized)};
    // The start value is fixed, so the same size gives the same bytes on each call. The unsigned
    // product wraps around, and bits 16 to 23 are taken because the low bits of such a generator
    // repeat after a short period.
    quint32 value = 12345;
    for (char& byte : picture.pixels) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 16);
    }
    return picture;
}

// Nothing is special to the shell between single quotes except the quote itself, which has to be
// closed, escaped and reopened: a'b becomes 'a'\''b'.
QByteArray shellQuoted(const QString& text) {
    QByteArray quoted = text.toUtf8();
    quoted.replace("'", "'\\''");
    return "'" + quoted + "'";
}

QStringList lines(const QByteArray& text) {
    QStringList result = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // The final newline leaves an empty piece behind, which is dropped: "a\nb\n" gives a and b,
    // and empty text gives no lines. Only one piece is removed, so a real empty line at the end
    // survives.
    if (!result.isEmpty() && result.last().isEmpty()) {
        result.removeLast();
    }
    return result;
}

// The tool's own complaint lines on stderr (the fakes may say things too).
QStringList complaints(const QByteArray& standardError) {
    QStringList result;
    for (const QString& line : lines(standardError)) {
        if (line.startsWith(QLatin1String("clipwren-capture: "))) {
            result += line;
        }
    }
    return result;
}

// Each test has its own directory: bin holds the fake programs, empty is a PATH with nothing on
// it, and the records, pictures and output lie beside them. A test first sets up its fakes, then
// runs the tool, and afterwards reads from the records what was asked of the fakes.
class CaptureToolWlrootsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("empty")));
        environment_ = QProcessEnvironment::systemEnvironment();
        // Neither display: the fakes stand in for the compositor.
        environment_.remove(QStringLiteral("DISPLAY"));
        environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // bin comes first so that a fake hides an installed program of the same name. The system
        // directories are needed because the scripts themselves call cat, head, tr and sleep; a
        // grim or slurp without a fake would be looked up there too.
        usePath(path(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString output() const { return path(QStringLiteral("out.png")); }
    // Replaces the whole value, so a test that passes the empty directory loses the system
    // directories as well.
    void usePath(const QString& value) { environment_.insert(QStringLiteral("PATH"), value); }

    // A fake program on PATH: `body` runs after it has recorded its arguments,
    // one a line, in <name>.args.
    void fake(const QString& name, const QByteArray& body) {
        const QString script = path(QStringLiteral("bin/") + name);
        // printf repeats its format for each argument, so "-t ppm -" is recorded as three lines.
        // The record is written before the body runs, so it exists even when the body fails or
        // kills itself, and a later run overwrites it.
        TestFiles::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " +
                                         shellQuoted(path(name + QStringLiteral(".args"))) + "\n" +
                                         body + "\n");
        ASSERT_TRUE(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // grim writing `bytes` on its standard output.
    void fakeGrimWriting(const QByteArray& bytes) {
        // The picture goes through a file because its bytes can include zeros and quotes, which a
        // script could not carry.
        const QString picture = path(QStringLiteral("grim-output"));
        TestFiles::writeFile(picture, bytes);
        fake(QStringLiteral("grim"), "exec cat " + shellQuoted(picture));
    }

    // slurp recording what it read on its standard input, then doing `then`.
    void fakeSlurp(const QByteArray& then) {
        // cat returns only at the end of its input, so the tool has to close slurp's standard
        // input, even when it has nothing to offer. Otherwise this fake would hang until the
        // runner's time limit.
        fake(QStringLiteral("slurp"),
             "cat > " + shellQuoted(path(QStringLiteral("slurp.stdin"))) + "\n" + then);
    }

    QStringList argumentsOf(const QString& program) const {
        return lines(TestFiles::readFile(path(program + QStringLiteral(".args"))));
    }
    // The record stays until the test ends, so this covers all runs of the tool so far in the
    // test, not just the latest.
    bool ran(const QString& program) const {
        return QFileInfo::exists(path(program + QStringLiteral(".args")));
    }

    CaptureToolRunner::Result runTool(QStringList arguments) {
        // The output path is the last argument, after the mode and the options a test has given.
        arguments += output();
        return CaptureToolRunner::run(arguments, environment_);
    }

    void expectFailure(const CaptureToolRunner::Result& result, int exitCode,
                       const QString& complaint) {
        EXPECT_EQ(result.exitCode, exitCode) << result.standardError.toStdString();
        // Comparing the whole list also rules out a second complaint. With empty output the check
        // of the last line asks value() for index -1, which gives an empty string and not an
        // out-of-range access.
        EXPECT_EQ(complaints(result.standardError),
                  QStringList{QStringLiteral("clipwren-capture: ") + complaint})
            << result.standardError.toStdString();
        // The app shows the last such line.
        EXPECT_EQ(lines(result.standardError).value(lines(result.standardError).size() - 1),
                  QStringLiteral("clipwren-capture: ") + complaint);
        EXPECT_FALSE(QFileInfo::exists(output()));
    }

    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    void expectWritten(const CaptureToolRunner::Result& result, const Picture& picture) {
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_TRUE(complaints(result.standardError).isEmpty());
        const QImage image(output(), "PNG");
        ASSERT_EQ(image.width(), picture.width);
        ASSERT_EQ(image.height(), picture.height);
        // RGB888 has the byte order of Picture, but QImage pads its rows to four bytes: a row 5
        // pixels wide has 15 bytes of colour in 16. So the rows are compared one by one, without
        // the padding.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        const qsizetype rowBytes = qsizetype(picture.width) * 3;
        for (int y = 0; y < picture.height; ++y) {
            ASSERT_EQ(0,
                      std::memcmp(rgb.constScanLine(y), picture.pixels.constData() + rowBytes * y,
                                  std::size_t(rowBytes)))
                << "row " << y;
        }
    }

    QTemporaryDir dir_;
    QProcessEnvironment environment_;
};

// Ends with --mode, so what a test appends has to begin with the mode itself; further options
// follow it.
const QStringList wlroots{QStringLiteral("--backend"), QStringLiteral("wlroots"),
                          QStringLiteral("--mode")};

TEST_F(CaptureToolWlrootsTest, ScreenCapturesTheWholeLayoutWithGrim) {
    const Picture picture = noise(5, 3);
    fakeGrimWriting(picture.ppm());
    // Were slurp asked after all, this would look like a cancelled selection and the capture would
    // fail.
    fakeSlurp("exit 1");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("screen")});

    expectWritten(result, picture);
    // Physical pixels (no -s) without the pointer (no -c).
    EXPECT_EQ(argumentsOf(QStringLiteral("grim")),
              (QStringList{QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}));
    EXPECT_FALSE(ran(QStringLiteral("slurp")));
}

TEST_F(CaptureToolWlrootsTest, AScreenWorthOfPixelsArrivesWhole) {
    // These are 3840 * 2160 * 3 = 24883200 bytes, far more than a pipe holds. grim can finish only
    // while the tool is reading, so waiting for its exit first would block both.
    const Picture picture = noise(3840, 2160);
    fakeGrimWriting(picture.ppm());

    const auto result = runTool(wlroots + QStringList{QStringLiteral("screen")});

    expectWritten(result, picture);
}

TEST_F(CaptureToolWlrootsTest, AreaGivesSlurpsSelectionToGrim) {
    // The fake grim writes this picture whatever area it is given, so the check of its arguments
    // is what proves that the selection was passed on.
    const Picture picture = noise(30, 40);
    fakeGrimWriting(picture.ppm());
    // Like slurp with -f: no newline after the selection.
    fakeSlurp("printf '%s' '-10,20 30x40'");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("area")});

    expectWritten(result, picture);
    EXPECT_EQ(argumentsOf(QStringLiteral("slurp")),
              (QStringList{QStringLiteral("-f"), QStringLiteral("%x,%y %wx%h")}));
    // Area mode has no boxes to offer, so slurp must find its input empty.
    EXPECT_TRUE(TestFiles::readFile(path(QStringLiteral("slurp.stdin"))).isEmpty());
    EXPECT_EQ(argumentsOf(QStringLiteral("grim")),
              (QStringList{QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-g"),
                           QStringLiteral("-10,20 30x40"), QStringLiteral("-")}));
}

TEST_F(CaptureToolWlrootsTest, ACancelledSelectionWritesNothingAndSaysNothing) {
    // This grim would succeed, so a missing record and a missing output show that the tool stopped
    // after slurp.
    fakeGrimWriting(noise(2, 2).ppm());
    // What slurp does on Escape or a click without a drag.
    fakeSlurp("echo 'selection cancelled' >&2\nexit 1");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("area")});

    // Status 1 without a complaint is how the app can tell a cancel from a failure, which has
    // status 3 and a message.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(complaints(result.standardError).isEmpty()) << result.standardError.toStdString();
    // slurp's own words go on to the app's log.
    EXPECT_TRUE(result.standardError.contains("selection cancelled"));
    EXPECT_FALSE(QFileInfo::exists(output()));
    EXPECT_FALSE(ran(QStringLiteral("grim")));
}

TEST_F(CaptureToolWlrootsTest, AShakyClickIsNoSelection) {
    fakeGrimWriting(noise(2, 2).ppm());
    // The text is well formed, newline included, so it is the size of 2 x 2 that counts as a
    // cancel. Unreadable text would give status 3.
    fakeSlurp("printf '100,100 2x2\\n'");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("area")});

    EXPECT_EQ(result.exitCode, 1) << result.standardError.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output()));
    EXPECT_FALSE(ran(QStringLiteral("grim")));
}

TEST_F(CaptureToolWlrootsTest, WindowModeOffersTheWindowBoxesToSlurp) {
    const Picture picture = noise(30, 20);
    fakeGrimWriting(picture.ppm());
    // The user picks the first box offered.
    fakeSlurp("head -n 1 " + shellQuoted(path(QStringLiteral("slurp.stdin"))) + " | tr -d '\\n'");

    // Boxes are given as x,y,width,height, here once as a separate argument and once joined with
    // an equals sign; the second lies left of and above the origin.
    const auto result =
        runTool(wlroots + QStringList{QStringLiteral("window"), QStringLiteral("--window-box"),
                                      QStringLiteral("10,20,30,20"),
                                      QStringLiteral("--window-box=-1600,-5,1600,900")});

    expectWritten(result, picture);
    // With -r slurp accepts only one of the boxes offered, so the user cannot draw a free area in
    // window mode.
    EXPECT_EQ(
        argumentsOf(QStringLiteral("slurp")),
        (QStringList{QStringLiteral("-r"), QStringLiteral("-f"), QStringLiteral("%x,%y %wx%h")}));
    // Each box is rewritten in slurp's form, in the order given and with a newline after it:
    // 10,20,30,20 becomes "10,20 30x20".
    EXPECT_EQ(TestFiles::readFile(path(QStringLiteral("slurp.stdin"))),
              "10,20 30x20\n-1600,-5 1600x900\n");
    EXPECT_EQ(argumentsOf(QStringLiteral("grim")),
              (QStringList{QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-g"),
                           QStringLiteral("10,20 30x20"), QStringLiteral("-")}));
}

TEST_F(CaptureToolWlrootsTest, WindowModeWithoutWindowsFailsBeforeSlurp) {
    fakeGrimWriting(noise(2, 2).ppm());
    fakeSlurp("exit 1");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("window")});

    // Nothing to pick from is a failure with a message, not a cancel, and it is found without
    // starting either program.
    expectFailure(result, 3, QStringLiteral("no windows to pick from"));
    EXPECT_FALSE(ran(QStringLiteral("slurp")));
    EXPECT_FALSE(ran(QStringLiteral("grim")));
}

TEST_F(CaptureToolWlrootsTest, AMissingGrimSaysWhatToInstall) {
    // With the empty directory as the whole PATH, a grim installed on the test machine is not
    // found either.
    usePath(path(QStringLiteral("empty")));

    const auto result = runTool(wlroots + QStringList{QStringLiteral("screen")});

    expectFailure(result, 3, QStringLiteral("grim is not installed (Debian package grim)"));
}

TEST_F(CaptureToolWlrootsTest, AMissingSlurpSaysWhatToInstall) {
    usePath(path(QStringLiteral("empty")));

    const auto result = runTool(wlroots + QStringList{QStringLiteral("area")});

    // grim is missing here as well, but slurp is the one named, since an area capture needs it
    // first.
    expectFailure(result, 3, QStringLiteral("slurp is not installed (Debian package slurp)"));
}

TEST_F(CaptureToolWlrootsTest, AFailingGrimIsNamedWithItsStatus) {
    // grim's own message must reach the log, while the tool's line still comes last, which
    // expectFailure() checks.
    fake(QStringLiteral("grim"), "echo 'grim: failed to create display' >&2\nexit 1");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("screen")});

    expectFailure(result, 3, QStringLiteral("grim failed (exit status 1)"));
    EXPECT_TRUE(result.standardError.contains("grim: failed to create display"));
}

TEST_F(CaptureToolWlrootsTest, AKilledGrimIsNamedWithTheSignal) {
    // $$ is the script's own process, so it dies by the signal and has no exit status to report.
    fake(QStringLiteral("grim"), "kill -TERM $$");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("screen")});

    expectFailure(result, 3, QStringLiteral("grim was killed by signal 15"));
}

TEST_F(CaptureToolWlrootsTest, AKilledSlurpIsAFailureNotACancel) {
    // Only a slurp that exits by itself may count as a cancel; SIGKILL is number 9.
    fakeSlurp("kill -KILL $$");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("area")});

    expectFailure(result, 3, QStringLiteral("slurp was killed by signal 9"));
}

TEST_F(CaptureToolWlrootsTest, AnUnreadablePictureFails) {
    const Picture picture = noise(4, 3);
    // Four kinds of bad output, all with exit status 0: no header, one byte short (35 of 4 * 3 * 3
    // = 36), nothing at all, and two-byte samples. The last has its full 72 bytes, so it must be
    // refused for its maximum of 65535 and not for its length.
    for (const QByteArray& garbage :
         {QByteArray("this is no picture\n"), picture.ppm().chopped(1), QByteArray(),
          QByteArray("P6\n4 3\n65535\n") + picture.pixels + picture.pixels}) {
        QFile::remove(path(QStringLiteral("grim.args")));
        fakeGrimWriting(garbage);

        const auto result = runTool(wlroots + QStringList{QStringLiteral("screen")});

        expectFailure(result, 3, QStringLiteral("grim gave no readable picture"));
    }
}

TEST_F(CaptureToolWlrootsTest, AnUnreadableSelectionFails) {
    fakeGrimWriting(noise(2, 2).ppm());
    // slurp succeeds here, so the text alone has to make the tool fail, and grim must not be
    // started with it.
    fakeSlurp("echo 'somewhere over there'");

    const auto result = runTool(wlroots + QStringList{QStringLiteral("area")});

    expectFailure(result, 3, QStringLiteral("slurp gave no readable selection"));
    EXPECT_FALSE(ran(QStringLiteral("grim")));
}

TEST_F(CaptureToolWlrootsTest, ATakenOutputIsRefusedBeforeAnySelection) {
    fakeGrimWriting(noise(2, 2).ppm());
    // Both fakes would play along, so only the tool's own check of the path can stop the capture.
    fakeSlurp("printf '0,0 2x2'");
    TestFiles::writeFile(output(), "keep me");

    for (const char* mode : {"screen", "area"}) {
        const auto result = runTool(wlroots + QStringList{QString::fromLatin1(mode)});

        EXPECT_EQ(result.exitCode, 2) << mode;
        EXPECT_EQ(complaints(result.standardError),
                  QStringList{QStringLiteral("clipwren-capture: ") + output() +
                              QStringLiteral(" already exists; not replacing it")});
    }
    EXPECT_EQ(TestFiles::readFile(output()), "keep me");
    // The records cover both rounds, so neither mode started a program; the user is not asked to
    // select something that could not be saved.
    EXPECT_FALSE(ran(QStringLiteral("slurp")));
    EXPECT_FALSE(ran(QStringLiteral("grim")));
}

TEST_F(CaptureToolWlrootsTest, ABadWindowBoxIsAUsageError) {
    fakeSlurp("exit 1");

    const auto result =
        runTool(wlroots + QStringList{QStringLiteral("window"), QStringLiteral("--window-box"),
                                      QStringLiteral("10,20,0,5")});

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.standardError.startsWith("clipwren-capture: bad --window-box '10,20,0,5'"))
        << result.standardError.toStdString();
    EXPECT_FALSE(ran(QStringLiteral("slurp")));
}

// The app sends SIGTERM when it dies (PR_SET_PDEATHSIG): slurp's selection
// must not stay on screen for nobody.
TEST_F(CaptureToolWlrootsTest, EndingTheToolEndsItsSelection) {
    const QString pidFile = path(QStringLiteral("slurp.pid"));
    // exec puts sleep in the place of the shell under the same process id, so the recorded id is
    // that of the tool's direct child. The 60 seconds outlast the waits below, so the child cannot
    // have ended by itself.
    fake(QStringLiteral("slurp"), "echo $$ > " + shellQuoted(pidFile) + "\nexec sleep 60");
    // CaptureToolRunner does not fit here: run() returns only after the tool has ended, and
    // startSelecting() needs an X display.
    QProcess tool;
    tool.setProcessEnvironment(environment_);
    tool.start(QStringLiteral(CLIPWREN_CAPTURE_BINARY),
               wlroots + QStringList{QStringLiteral("area"), output()});
    ASSERT_TRUE(tool.waitForStarted(waitLimitMs));
    const QDeadlineTimer started(waitLimitMs);
    // The shell creates the file before echo writes to it, so the loop waits for content and not
    // just for the file.
    while (!started.hasExpired() && TestFiles::readFile(pidFile).trimmed().isEmpty()) {
        QThread::msleep(20);
    }
    const pid_t slurp = TestFiles::readFile(pidFile).trimmed().toInt();
    // An unreadable id becomes 0, and kill() with 0 would address the test's own process group.
    ASSERT_GT(slurp, 0);

    tool.terminate();

    ASSERT_TRUE(tool.waitForFinished(waitLimitMs));
    // QProcess reports death by a signal as CrashExit, so the tool has to end by SIGTERM itself
    // and not exit with a status.
    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
    // Ended and reaped by the tool before it ended itself.
    const int alive = ::kill(slurp, 0);
    // errno is saved at once, before the checks can change it. Signal 0 only asks whether the
    // process exists, and an unreaped child still does, so ESRCH proves that it was waited for.
    const int error = errno;
    EXPECT_EQ(alive, -1);
    EXPECT_EQ(error, ESRCH);
    // A child that survived is ended here so that it does not outlive the failed test.
    if (alive == 0) {
        ::kill(slurp, SIGKILL);
    }
    EXPECT_FALSE(QFileInfo::exists(output()));
}

// The thumbnail the tool should write of a picture: the app's size, box
// filtered (both checked against the app in CaptureThumbnailTest).
QByteArray thumbnailOf(const Picture& picture) {
    const RgbImage image{picture.width, picture.height,
                         ByteBuffer(picture.pixels.begin(), picture.pixels.end())};
    const std::vector<std::uint8_t> ppm = CaptureThumbnail::ppm(CaptureThumbnail::shrink(
        image, CaptureThumbnail::fittingSize({picture.width, picture.height})));
    // Copies the bytes, as the vector goes away on return.
    return QByteArray(reinterpret_cast<const char*>(ppm.data()), qsizetype(ppm.size()));
}

TEST_F(CaptureToolWlrootsTest, AThumbnailComesWithTheCapture) {
    // 700 * 640 / 1300 = 344.6, so the thumbnail is 640 x 344.
    const Picture picture = noise(1300, 700);
    fakeGrimWriting(picture.ppm());
    const QString thumbnail = path(QStringLiteral("thumb.ppm"));

    const auto result = runTool(
        wlroots + QStringList{QStringLiteral("screen"), QStringLiteral("--thumbnail"), thumbnail});

    expectWritten(result, picture);
    const QByteArray written = TestFiles::readFile(thumbnail);
    EXPECT_TRUE(written.startsWith("P6\n640 344\n255\n")) << written.left(20).toStdString();
    // The header takes 3 + 8 + 4 = 15 bytes and the pixels 660480.
    EXPECT_EQ(written.size(), qsizetype(15 + 640 * 344 * 3));
    // Compared as a plain condition, so a mismatch does not print both pictures byte by byte.
    EXPECT_TRUE(written == thumbnailOf(picture));
}

// A thumbnail that cannot be written is said in one line; the capture is
// still written and still succeeds, and nothing is left of the thumbnail.
TEST_F(CaptureToolWlrootsTest, AThumbnailThatCannotBeWrittenDoesNotFailTheCapture) {
    const Picture picture = noise(30, 20);
    fakeGrimWriting(picture.ppm());
    TestFiles::writeFile(path(QStringLiteral("taken.ppm")), "keep me");

    struct Case {
        QString thumbnail;
        QString complaint;
    };
    // The first path is taken, the second lies in a directory that does not exist. The complaint
    // carries the words "no thumbnail", which set it apart from a failed capture.
    for (const Case& c : {Case{path(QStringLiteral("taken.ppm")),
                               QStringLiteral("clipwren-capture: no thumbnail: ") +
                                   path(QStringLiteral("taken.ppm")) +
                                   QStringLiteral(" already exists; not replacing it")},
                          Case{path(QStringLiteral("missing/thumb.ppm")),
                               QStringLiteral("clipwren-capture: no thumbnail: cannot create ") +
                                   path(QStringLiteral("missing/thumb.ppm")) +
                                   QStringLiteral(": No such file or directory")}}) {
        // The output of the previous round would otherwise be refused as taken, with status 2.
        QFile::remove(output());

        const auto result =
            runTool(wlroots + QStringList{QStringLiteral("screen"), QStringLiteral("--thumbnail"),
                                          c.thumbnail});

        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_EQ(complaints(result.standardError), QStringList{c.complaint});
        const QImage image(output(), "PNG");
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height));
    }
    EXPECT_EQ(TestFiles::readFile(path(QStringLiteral("taken.ppm"))), "keep me");
    // The tool must not create the missing directory to make room for the thumbnail.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

// No thumbnail is left of a capture that failed.
TEST_F(CaptureToolWlrootsTest, AFailedCaptureTakesItsThumbnailAlong) {
    fakeGrimWriting(noise(30, 20).ppm());
    const QString thumbnail = path(QStringLiteral("thumb.ppm"));

    // runTool() would append the usual output path, so the tool is run directly with one that
    // cannot be created. The thumbnail's own path is free and writable, so its absence afterwards
    // is due to the failed capture.
    const auto result = CaptureToolRunner::run(
        wlroots + QStringList{QStringLiteral("screen"), QStringLiteral("--thumbnail"), thumbnail,
                              path(QStringLiteral("missing/out.png"))},
        environment_);

    EXPECT_EQ(result.exitCode, 3) << result.standardError.toStdString();
    EXPECT_EQ(complaints(result.standardError),
              QStringList{QStringLiteral("clipwren-capture: cannot create ") +
                          path(QStringLiteral("missing/out.png")) +
                          QStringLiteral(": No such file or directory")});
    EXPECT_FALSE(QFileInfo::exists(thumbnail));
}

}  // namespace
