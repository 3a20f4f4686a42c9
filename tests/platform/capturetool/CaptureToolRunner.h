#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Runs the clipwren-capture binary for the tests: to completion, or started
// and left waiting in its selection until the test has driven the pointer.
class CaptureToolRunner {
public:
    struct Result {
        bool finished = false;
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
    };

    static Result run(const QStringList& arguments, const QProcessEnvironment& environment =
                                                        QProcessEnvironment::systemEnvironment());

    explicit CaptureToolRunner(const QStringList& arguments);
    ~CaptureToolRunner();

    // Starts the tool and returns once its selection holds the pointer grab,
    // so pointer events from now on reach it. Needs $DISPLAY.
    bool startSelecting();
    // Whether the started tool ends within the time given.
    bool exitsWithin(int milliseconds);
    Result finish();

private:
    QStringList arguments_;
    QProcess process_;
};
