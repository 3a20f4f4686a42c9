/*
 * Runs CommandLine::parse over argument lists and checks which side of its result comes back: a
 * LaunchRequest to carry out, or an Exit with a code and the text for each output stream. A table
 * of CommandCase rows feeds one parameterised test for lines that need no file. Opening a picture
 * has a test of its own, because it needs real files and a changed current directory. The last two
 * tests cover the layout of an error text and a list without even a program name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "LaunchRequestPrinter.h"
#include "app/CommandLine.h"

namespace {

// --- What each command line asks for -------------------------------------

struct CommandCase {
    QStringList arguments;  // after the program's name
    // When this is set, the test stops after comparing it, so the exit code and the two texts
    // below count only for rows with std::nullopt.
    std::optional<LaunchRequest> request;
    int exitCode = 0;  // when no request
    // Text the answer's streams must hold (none expected on the other stream).
    const char* standardOutput = "";
    const char* standardError = "";
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CommandCase; a failing row is then shown as the command typed, such as "clipwren --capture
// area", rather than as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << "clipwren " << c.arguments.join(' ').toStdString();
}

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, AnswersWithARequestOrAnExit) {
    const CommandCase& c = GetParam();
    const CommandLine::Outcome outcome =
        CommandLine::parse(QStringList{QStringLiteral("/usr/bin/clipwren")} + c.arguments);

    if (c.request) {
        // Asserted first because std::get throws when the variant holds the other alternative.
        ASSERT_TRUE(std::holds_alternative<LaunchRequest>(outcome));
        EXPECT_EQ(std::get<LaunchRequest>(outcome), *c.request);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<CommandLine::Exit>(outcome));
    const auto& exit = std::get<CommandLine::Exit>(outcome);
    EXPECT_EQ(exit.code, c.exitCode);
    // Both streams are checked for each exit row, so text on the wrong one fails too: the row for
    // --help expects the usage on standard output and, through the default "", nothing on standard
    // error.
    for (const auto& [text, stream] : {std::pair{c.standardOutput, exit.standardOutput},
                                       std::pair{c.standardError, exit.standardError}}) {
        if (*text == '\0') {
            EXPECT_TRUE(stream.isEmpty()) << stream.toStdString();
        } else {
            EXPECT_TRUE(stream.contains(QString::fromUtf8(text))) << stream.toStdString();
        }
    }
}

// Looked for with contains(), so the usage text may go on after this fragment without touching the
// rows.
const char* usage =
    "Usage: clipwren [--capture area|window|screen|last-area [--delay SECONDS] [--text]";

// A row lists the arguments, then either the request or std::nullopt with exit code, standard
// output and standard error. With a delay of 60 the request carries 60, while 61, -1 and 2.5 end
// with code 2. A delay of 0 must equal a request made without one, so plain
// LaunchRequest::capture(CaptureMode::area) is expected there. Rows that ask for two things, even
// with the same option twice, expect "only one of". CLIPWREN_VERSION is joined to its neighbours
// at compile time, so it must be defined as a string literal.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandCase{{}, LaunchRequest::reopen()},
        CommandCase{{"--capture", "area"}, LaunchRequest::capture(CaptureMode::area)},
        CommandCase{{"--capture", "window"}, LaunchRequest::capture(CaptureMode::window)},
        CommandCase{{"--capture", "screen"}, LaunchRequest::capture(CaptureMode::fullScreen)},
        CommandCase{{"--capture=screen"}, LaunchRequest::capture(CaptureMode::fullScreen)},
        CommandCase{{"--settings"}, LaunchRequest::settings()},
        // The text instead of the picture, wherever --text stands.
        CommandCase{{"--capture", "area", "--text"}, LaunchRequest::captureText(CaptureMode::area)},
        CommandCase{{"--text", "--capture=screen"},
                    LaunchRequest::captureText(CaptureMode::fullScreen)},
        CommandCase{{"--text"}, std::nullopt, 2, "", "--text goes with --capture"},
        CommandCase{{"--settings", "--text"}, std::nullopt, 2, "", "--text goes with --capture"},
        CommandCase{{"--text", "--capture", "bogus"}, std::nullopt, 2, "", "unknown capture mode"},
        CommandCase{{"--text=yes", "--capture", "area"}, std::nullopt, 2, "", usage},
        CommandCase{{"--help"}, std::nullopt, 0, usage},
        CommandCase{{"-h"}, std::nullopt, 0, usage},
        // Help is answered whatever else the line holds.
        CommandCase{{"--capture", "bogus", "--help"}, std::nullopt, 0, usage},
        CommandCase{{"--version"}, std::nullopt, 0, "clipwren " CLIPWREN_VERSION "\n"},
        CommandCase{{"-v"}, std::nullopt, 0, "clipwren " CLIPWREN_VERSION "\n"},
        // Mode names are the command line's own words, exactly.
        CommandCase{{"--capture", "bogus"}, std::nullopt, 2, "", "unknown capture mode 'bogus'"},
        CommandCase{{"--capture", "Area"}, std::nullopt, 2, "", "unknown capture mode 'Area'"},
        CommandCase{{"--capture", "fullScreen"}, std::nullopt, 2, "", usage},
        CommandCase{{"--capture="}, std::nullopt, 2, "", "unknown capture mode ''"},
        CommandCase{{"--capture"}, std::nullopt, 2, "", "Missing value after '--capture'"},
        CommandCase{{"--bogus"}, std::nullopt, 2, "", "Unknown option 'bogus'"},
        CommandCase{{"-x"}, std::nullopt, 2, "", usage},
        CommandCase{{"picture.png"}, std::nullopt, 2, "", "unexpected argument 'picture.png'"},
        CommandCase{{"--settings", "now"}, std::nullopt, 2, "", "unexpected argument 'now'"},
        CommandCase{{"--", "--settings"}, std::nullopt, 2, "", "unexpected argument '--settings'"},
        // One launch is one request.
        CommandCase{{"--capture", "area", "--settings"}, std::nullopt, 2, "", "only one of"},
        CommandCase{
            {"--capture", "area", "--capture", "screen"}, std::nullopt, 2, "", "only one of"},
        // A timed capture: whole seconds from 0 (at once) to 60.
        CommandCase{{"--capture", "screen", "--delay", "5"},
                    LaunchRequest::capture(CaptureMode::fullScreen, 5)},
        CommandCase{{"--delay=60", "--capture", "window"},
                    LaunchRequest::capture(CaptureMode::window, 60)},
        CommandCase{{"--capture", "area", "--delay", "0"},
                    LaunchRequest::capture(CaptureMode::area)},
        CommandCase{{"--capture", "area", "--delay", "61"},
                    std::nullopt,
                    2,
                    "",
                    "the delay '61' is not a whole number of seconds from 0 to 60"},
        CommandCase{{"--capture", "area", "--delay", "-1"}, std::nullopt, 2, "", "the delay '-1'"},
        CommandCase{
            {"--capture", "area", "--delay", "2.5"}, std::nullopt, 2, "", "the delay '2.5'"},
        CommandCase{{"--capture", "area", "--delay", "5s"}, std::nullopt, 2, "", "the delay '5s'"},
        CommandCase{{"--capture", "area", "--delay="}, std::nullopt, 2, "", "the delay ''"},
        CommandCase{{"--capture", "area", "--delay", "1000000000000"},
                    std::nullopt,
                    2,
                    "",
                    "the delay '1000000000000'"},
        CommandCase{{"--delay", "5"}, std::nullopt, 2, "", "--delay goes with --capture"},
        // The last area capture's area again.
        CommandCase{{"--capture", "last-area"}, LaunchRequest::captureLastArea()},
        CommandCase{{"--capture=last-area", "--delay", "3"}, LaunchRequest::captureLastArea(3)},
        CommandCase{{"--capture", "lastArea"}, std::nullopt, 2, "", "or last-area"},
        CommandCase{{"--capture", "area", "--delay", "3", "--delay", "5"},
                    std::nullopt,
                    2,
                    "",
                    "give --delay once"}));

// --- A picture opened in the markup window ----------------------------------

TEST(CommandLineEditTest, TakesAPngOrAJpegByItsBytesAndNamesItByItsAbsolutePath) {
    QTemporaryDir folder;
    // The QFile closes at the end of each call, so the bytes are written out before parse is
    // called.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The first 8 bytes are the PNG signature and the other 5 make no valid picture, so the row
    // for shot.png shows that the start of the file is enough to be accepted.
    write(QStringLiteral("shot.png"), QByteArray("\x89PNG\r\n\x1a\n rest", 13));
    write(QStringLiteral("photo.jpeg"), QByteArray("\xff\xd8\xff\xe0 rest", 8));
    // Has a .png name but GIF bytes, so it can be refused only by looking at the content.
    write(QStringLiteral("named.png"), QByteArray("GIF89a not a png"));
    write(QStringLiteral("empty.png"), QByteArray());
    // A folder with a picture's name must get its own answer, "is a folder", and not the one about
    // the format.
    QDir().mkdir(folder.filePath(QStringLiteral("folder.png")));

    struct Case {
        QStringList arguments;
        std::optional<QString> opened;  // else a usage error saying this
        QString error;
    };
    const QString cwd = QDir::currentPath();
    // Relative names in the rows are resolved against this folder: "shot.png" has to come back as
    // folder.filePath("shot.png"). The current directory belongs to the whole process, which is
    // why the old one is saved first.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QList<Case> cases = {
        {{"--edit", "shot.png"}, folder.filePath("shot.png"), {}},
        {{"--edit=photo.jpeg"}, folder.filePath("photo.jpeg"), {}},
        {{"--edit", folder.filePath("shot.png")}, folder.filePath("shot.png"), {}},
        {{"--edit", "named.png"}, std::nullopt, "'named.png' is not a PNG or JPEG picture"},
        {{"--edit", "empty.png"}, std::nullopt, "'empty.png' is not a PNG or JPEG picture"},
        {{"--edit", "missing.png"}, std::nullopt, "cannot open 'missing.png'"},
        {{"--edit", "folder.png"}, std::nullopt, "'folder.png' is a folder"},
        {{"--edit"}, std::nullopt, "Missing value after '--edit'"},
        {{"--edit", "shot.png", "--capture", "area"}, std::nullopt, "only one of"},
        {{"--edit", "shot.png", "--settings"}, std::nullopt, "only one of"},
        {{"--edit", "shot.png", "--edit", "shot.png"}, std::nullopt, "only one of"},
        {{"--edit", "shot.png", "--text"}, std::nullopt, "--text goes with --capture"},
        {{"--edit", "shot.png", "--delay", "3"}, std::nullopt, "--delay goes with --capture"},
    };
    for (const Case& c : cases) {
        const auto outcome =
            CommandLine::parse(QStringList{QStringLiteral("clipwren")} + c.arguments);
        const std::string line = c.arguments.join(' ').toStdString();
        if (c.opened) {
            ASSERT_TRUE(std::holds_alternative<LaunchRequest>(outcome)) << line;
            EXPECT_EQ(std::get<LaunchRequest>(outcome), LaunchRequest::edit(*c.opened)) << line;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<CommandLine::Exit>(outcome)) << line;
        const auto& exit = std::get<CommandLine::Exit>(outcome);
        // The table above writes this code as the number 2, so a new value for usage errors means
        // changing those rows as well.
        EXPECT_EQ(exit.code, CommandLine::usageErrorExitCode) << line;
        EXPECT_TRUE(exit.standardError.contains(c.error)) << exit.standardError.toStdString();
    }
    QDir::setCurrent(cwd);
}

TEST(CommandLineErrorTest, AUsageErrorNamesTheProgramAndShowsTheUsage) {
    const auto outcome = CommandLine::parse({QStringLiteral("clipwren"), QStringLiteral("--x")});
    ASSERT_TRUE(std::holds_alternative<CommandLine::Exit>(outcome));
    const QString error = std::get<CommandLine::Exit>(outcome).standardError;

    EXPECT_TRUE(error.startsWith(QStringLiteral("clipwren: "))) << error.toStdString();
    // The newline in front requires the usage to start on a line of its own, after the message
    // that opens with the program's name.
    EXPECT_TRUE(error.contains(QLatin1Char('\n') + CommandLine::usage())) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("Try 'clipwren --help' for more information.\n")))
        << error.toStdString();
}

// Differs from the first row of the table, where the program's name is still in the list: here
// there is no element at all, so parse must not count on a first one. Both give the reopen
// request.
TEST(CommandLineErrorTest, AnEmptyArgumentListIsAPlainStart) {
    const auto outcome = CommandLine::parse({});

    ASSERT_TRUE(std::holds_alternative<LaunchRequest>(outcome));
    EXPECT_EQ(std::get<LaunchRequest>(outcome), LaunchRequest::reopen());
}

}  // namespace
