#pragma once

#include <QString>

// What is said when a capture could not be taken: a line for the log and the
// body of a desktop notice, each naming what failed, the notice also what the
// user can do about it. A cancelled capture is no failure and has no report.
struct CaptureFailureReport {
    static inline const QString summary = QStringLiteral("Screenshot not taken");

    // After "Clipwren: the screenshot was not taken: ".
    QString logLine;
    QString body;

    // No executable capture program `program` was found.
    static CaptureFailureReport programMissing(const QString& program);
    // The program was found but could not be started, for `error`.
    static CaptureFailureReport programCannotStart(const QString& error);
    // The program ended with `exitStatus` (neither a picture nor a cancel; a
    // negative status is a crash or a kill), after saying `complaint`. Its
    // files go to `folder`.
    static CaptureFailureReport programFailed(int exitStatus, const QString& complaint,
                                              const QString& folder);
    // The program said it captured, but left no picture that can be read.
    static CaptureFailureReport noReadablePicture();
    // There is no private folder for the program to write into.
    static CaptureFailureReport noPrivateFolder();
    // The user told the desktop to refuse screenshots; `remedy` says how to undo that.
    static CaptureFailureReport accessRefused(const QString& remedy);
    // The desktop's question on screenshots went without an answer that allows them.
    static CaptureFailureReport accessUnanswered();
};
