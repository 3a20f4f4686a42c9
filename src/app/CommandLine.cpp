/*
 * Turns the argument list into either a LaunchRequest to carry out or an Exit with its text and
 * code. parse() splits the line, answers help and version, then checks stray arguments, the
 * session name, the combination of options and at last their values, so the first problem in that
 * order is the one reported. The file-local helpers judge single values and word the errors.
 * sessionOverride() reads the same arguments with a smaller parser of its own. Nothing is printed
 * here; that is left to the caller.
 */
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include "models/WholeNumber.h"
#include "platform/ReopenChannel.h"
#include "platform/linux/session/DesktopSession.h"

// QCommandLineParser's own help, version and process() need the application
// object and exit with codes of their own, so this only lets it split the
// arguments and answers everything else itself.
namespace {

// The synopsis, the help text and the error messages spell these names out again, so renaming an
// option means changing them too.
const QString captureName = QStringLiteral("capture");
const QString settingsName = QStringLiteral("settings");
const QString textName = QStringLiteral("text");
const QString sessionName = QStringLiteral("session");
const QString delayName = QStringLiteral("delay");
const QString editName = QStringLiteral("edit");
const QString helpName = QStringLiteral("help");
const QString versionName = QStringLiteral("version");

// Both texts go into one arg() call, which fills the places in a single pass. A message that
// quotes a typed '%2' is therefore printed as it is, not filled with the usage text.
CommandLine::Exit usageError(const QString& message) {
    return CommandLine::Exit{
        CommandLine::usageErrorExitCode,
        {},
        QStringLiteral("clipwren: %1\n%2Try 'clipwren --help' for more information.\n")
            .arg(message, CommandLine::usage())};
}

// Plain decimal digits only: no sign, no fraction, no unit, at most 60.
std::optional<int> delaySeconds(const QString& text) {
    const std::optional<int> seconds = parseWholeNumber(text, 3);
    // The limit itself is accepted and one second more is not. parse() turns the empty result into
    // a usage error.
    if (!seconds || *seconds > LaunchRequest::longestDelaySeconds) {
        return std::nullopt;
    }
    return seconds;
}

// Why the file cannot be marked up, judged by its first bytes; nothing for a
// PNG or JPEG picture. The running Clipwren decodes it.
std::optional<QString> pictureFileProblem(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        return QStringLiteral("'%1' is a folder, not a PNG or JPEG picture").arg(path);
    }
    // A missing file ends here too, as isDir() is false for it; errorString() gives the system's
    // reason.
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot open '%1': %2").arg(path, file.errorString());
    }
    // The name's ending plays no part: a JPEG called photo.png passes, a text file of that name
    // does not. PNG needs all eight bytes to match and JPEG only the first three, so an empty or
    // very short file fails both tests and is reported as no picture.
    const QByteArray start = file.read(8);
    const bool png = start == QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    const bool jpeg = start.startsWith(QByteArrayLiteral("\xff\xd8\xff"));
    if (!png && !jpeg) {
        return QStringLiteral("'%1' is not a PNG or JPEG picture").arg(path);
    }
    return std::nullopt;
}

}  // namespace

// ClipwrenApp::run() calls this a second time for the help, once it knows the session line, so a
// repeated call must give the same kind of answer.
CommandLine::Outcome CommandLine::parse(const QStringList& arguments, const QString& sessionLine) {
    QCommandLineParser parser;
    const QCommandLineOption capture(captureName, {}, QStringLiteral("mode"));
    const QCommandLineOption settings(settingsName);
    const QCommandLineOption text(textName);
    const QCommandLineOption session(sessionName, {}, QStringLiteral("name"));
    const QCommandLineOption delay(delayName, {}, QStringLiteral("seconds"));
    const QCommandLineOption edit(editName, {}, QStringLiteral("file"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), helpName});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), versionName});
    parser.addOptions({capture, settings, text, session, delay, edit, help, version});

    // The parser takes the first entry for the program's name.
    const QStringList withProgram =
        arguments.isEmpty() ? QStringList{QStringLiteral("clipwren")} : arguments;
    // An unknown option, or one that lacks its value, ends here before any option is looked at.
    if (!parser.parse(withProgram)) {
        return usageError(parser.errorText());
    }
    // Asking for help or the version is answered whatever else the line holds.
    if (parser.isSet(help)) {
        return Exit{successExitCode, helpText(sessionLine), {}};
    }
    if (parser.isSet(version)) {
        return Exit{successExitCode, QStringLiteral("clipwren %1\n").arg(CLIPWREN_VERSION), {}};
    }
    // A bare file name is refused as well: clipwren photo.png needs --edit before the file.
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }
    // values() lists every occurrence, so a repeated option can be noticed; value() would quietly
    // give the last one.
    const QStringList sessions = parser.values(session);
    if (sessions.size() > 1) {
        return usageError(QStringLiteral("give --session once"));
    }
    if (!sessions.isEmpty() && !DesktopSession::fromOverride(sessions.first())) {
        return usageError(QStringLiteral("unknown session '%1' (use %2)")
                              .arg(sessions.first(), DesktopSession::overrideWords()));
    }
    // One launch is one request: a script that asks for two has a mistake in it.
    const QStringList modes = parser.values(capture);
    const QStringList edits = parser.values(edit);
    // Counts requests, not options: --capture area --settings makes two, and so does --capture
    // given twice. --settings adds one at most, so repeating it alone is accepted.
    if (modes.size() + edits.size() + (parser.isSet(settings) ? 1 : 0) > 1) {
        return usageError(
            QStringLiteral("give only one of --capture, --edit and --settings, once"));
    }
    const QStringList delays = parser.values(delay);
    if (!delays.isEmpty() && modes.isEmpty()) {
        return usageError(QStringLiteral("--delay goes with --capture"));
    }
    if (delays.size() > 1) {
        return usageError(QStringLiteral("give --delay once"));
    }
    if (parser.isSet(text) && modes.isEmpty()) {
        return usageError(
            QStringLiteral("--text goes with --capture (e.g. --capture area --text)"));
    }
    if (!edits.isEmpty()) {
        // Checked in this launch, which can still report to its own terminal. Once a request is
        // forwarded, run() returns 0 without hearing how it went.
        if (const std::optional<QString> problem = pictureFileProblem(edits.first())) {
            return usageError(*problem);
        }
        // The running Clipwren may have another working folder.
        const LaunchRequest request =
            LaunchRequest::edit(QFileInfo(edits.first()).absoluteFilePath());
        // The whole message is measured, not the typed name: a short relative name can become a
        // long absolute path. A message of exactly the maximum length still passes.
        if (request.toMessage().size() > ReopenChannel::maxMessageLength) {
            return usageError(QStringLiteral("the path of '%1' is too long").arg(edits.first()));
        }
        return request;
    }
    if (!modes.isEmpty()) {
        // The last-area word is tested first and stands for area, so the mode is set and the check
        // below passes. Any other word goes through modeFromWord(), and an unknown one leaves the
        // mode empty.
        const bool lastArea = modes.first().toUtf8() == LaunchRequest::lastAreaWord;
        const auto mode = lastArea ? std::optional(CaptureMode::area)
                                   : LaunchRequest::modeFromWord(modes.first().toUtf8());
        if (!mode) {
            return usageError(QStringLiteral("unknown capture mode '%1' (use area, window, "
                                             "screen or last-area)")
                                  .arg(modes.first()));
        }
        // Without --delay this stays 0, the same request as --delay 0.
        int seconds = 0;
        if (!delays.isEmpty()) {
            const std::optional<int> parsed = delaySeconds(delays.first());
            if (!parsed) {
                return usageError(
                    QStringLiteral("the delay '%1' is not a whole number of seconds from 0 to %2")
                        .arg(delays.first())
                        .arg(LaunchRequest::longestDelaySeconds));
            }
            seconds = *parsed;
        }
        if (lastArea) {
            return LaunchRequest::captureLastArea(seconds, parser.isSet(text));
        }
        return parser.isSet(text) ? LaunchRequest::captureText(*mode, seconds)
                                  : LaunchRequest::capture(*mode, seconds);
    }
    if (parser.isSet(settings)) {
        return LaunchRequest::settings();
    }
    // Reached with no option at all, and also with --session alone, which changes the backends but
    // asks for nothing.
    return LaunchRequest::reopen();
}

// run() calls this before parse(), because the platform reads the session from the environment
// while the help is being made.
QString CommandLine::sessionOverride(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption session(sessionName, {}, QStringLiteral("name"));
    parser.addOption(session);
    // Everything else was checked by parse(); only this option is read here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // The result is ignored on purpose: this parser knows only --session, so a line with --capture
    // counts as an error here, yet the session's value is still recorded.
    parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("clipwren")} : arguments);
    // Empty when the option is absent, and run() then leaves the environment variable alone. If it
    // was repeated this is the last value, but parse() refuses such a line afterwards.
    return parser.value(session);
}

// Ends with a line break because usageError() and helpText() continue straight after it.
QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: clipwren [--capture area|window|screen|last-area [--delay SECONDS] [--text]\n"
        "                 | --edit FILE | --settings] [--session NAME]\n");
}

// run() recognises a help request by comparing the output with helpText() called without a session
// line. The text must therefore depend on nothing but the argument.
QString CommandLine::helpText(const QString& sessionLine) {
    const QString found =
        sessionLine.isEmpty() ? QString() : QStringLiteral("\nHere: %1.\n").arg(sessionLine);
    // The modes and the 60 seconds are written out by hand, so they have to follow LaunchRequest
    // when it changes.
    return usage() +
           QStringLiteral(
               "\n"
               "Clipwren lives in the system tray and takes screenshots. Started while it\n"
               "already runs, it passes the request on to the running Clipwren and exits.\n"
               "\n"
               "Options:\n"
               "  --capture <mode>  Capture now, without the toolbar: area (drag a rectangle),\n"
               "                    window (click a window), screen (the whole screen) or\n"
               "                    last-area (the area of the last area capture again).\n"
               "  --delay <seconds> With --capture: count down this many seconds (0 to 60)\n"
               "                    first; Escape or a click on the countdown cancels.\n"
               "  --text            With --capture: copy the text in the capture instead of\n"
               "                    the picture; nothing is saved or listed.\n"
               "  --edit <file>     Open a PNG or JPEG picture in the markup window.\n"
               "  --settings        Open the settings window.\n"
               "  --session <name>  Use the backends of this kind of session instead of the one\n"
               "                    found: x11, wayland, wlroots, sway, hyprland, kde or gnome\n"
               "                    (also CLIPWREN_SESSION). Only for a Clipwren that starts.\n"
               "  -h, --help        Show this help and exit.\n"
               "  -v, --version     Show the version and exit.\n"
               "\n"
               "With no option, Clipwren starts, or the running Clipwren shows its capture\n"
               "toolbar.\n"
               "\n"
               "Exit status: 0 when the request was made or passed on, 2 for a usage error.\n") +
           found;
}
