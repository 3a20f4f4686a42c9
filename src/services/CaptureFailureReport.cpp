/*
 * Words the reports for captures that failed. Each factory chooses a phrase for what went wrong
 * and advice for the user, and a shared helper makes the log line from the phrase alone and the
 * notice body from both. A refused access also carries its remedy into the log line.
 */
#include "services/CaptureFailureReport.h"

#include <QStringList>

namespace {

const QString reinstall = QStringLiteral("Reinstall Clipwren.");
const QString tryAgain = QStringLiteral("Try again; if it keeps failing, reinstall Clipwren.");

// The system's words for a full disk or quota, as the tool reports them (it
// runs in the C locale).
bool isOutOfSpace(const QString& complaint) {
    static const QStringList outOfSpace{QStringLiteral("No space left on device"),
                                        QStringLiteral("Disk quota exceeded")};
    // Matches anywhere in the text but with exact case, so "write error: No space left on device"
    // counts. An empty complaint matches neither phrase.
    for (const QString& words : outOfSpace) {
        if (complaint.contains(words)) {
            return true;
        }
    }
    return false;
}

// The phrase must not be empty, since its first character is raised in place. It should start in
// lower case and have no full stop: the log line uses it as it is, after a colon, and the body
// adds ". " and the advice.
CaptureFailureReport report(const QString& what, const QString& advice) {
    QString sentence = what;
    sentence[0] = sentence[0].toUpper();
    return {what, sentence + QStringLiteral(". ") + advice};
}

}  // namespace

CaptureFailureReport CaptureFailureReport::programMissing(const QString& program) {
    return report(QStringLiteral("the capture program %1 was not found").arg(program), reinstall);
}

CaptureFailureReport CaptureFailureReport::programCannotStart(const QString& error) {
    return report(QStringLiteral("the capture program could not be started (%1)").arg(error),
                  reinstall);
}

CaptureFailureReport CaptureFailureReport::programFailed(int exitStatus, const QString& complaint,
                                                         const QString& folder) {
    // The tool's own words win over its status, which is then not mentioned. Without a complaint,
    // -1 gives "ended unexpectedly" and 2 gives "failed with status 2".
    QString what;
    if (!complaint.isEmpty()) {
        what = QStringLiteral("the capture program failed: %1").arg(complaint);
    } else if (exitStatus < 0) {
        what = QStringLiteral("the capture program ended unexpectedly");
    } else {
        what = QStringLiteral("the capture program failed with status %1").arg(exitStatus);
    }
    // Only this advice names the folder; for other failures it goes unused.
    if (isOutOfSpace(complaint)) {
        return report(what, QStringLiteral("Free some space in %1 and try again.").arg(folder));
    }
    return report(what, tryAgain);
}

// Covers both a tool that reports success without leaving a file and a file that cannot be read as
// an image.
CaptureFailureReport CaptureFailureReport::noReadablePicture() {
    return report(QStringLiteral("the capture program left no picture that can be read"), tryAgain);
}

CaptureFailureReport CaptureFailureReport::noPrivateFolder() {
    return report(QStringLiteral("there is no private folder to capture into"),
                  QStringLiteral("Make sure your runtime folder (XDG_RUNTIME_DIR) or temporary "
                                 "folder exists, is yours and has free space."));
}

CaptureFailureReport CaptureFailureReport::accessRefused(const QString& remedy) {
    // The body keeps the remedy's line breaks, while the log line gets spaces in their place to
    // stay on one line. The replacement works in place, hence on a copy.
    CaptureFailureReport refused =
        report(QStringLiteral("the desktop refuses screenshots to Clipwren"), remedy);
    // The log is where a user of the command line finds how to undo it.
    refused.logLine +=
        QStringLiteral(". ") + QString(remedy).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return refused;
}

CaptureFailureReport CaptureFailureReport::accessUnanswered() {
    return report(QStringLiteral("the desktop did not let Clipwren take screenshots"),
                  QStringLiteral("Try again, and allow screenshots when the desktop asks."));
}
