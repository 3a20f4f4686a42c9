#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The external screen-capture program, run as a child process with an
// argument list (never through a shell).
class CaptureTool {
public:
    // Receives the exit status (anything but 0, including a crash or a kill,
    // is a failure) and the last complaint the tool wrote on its error output,
    // without the tool's name (empty when it said nothing).
    using Completion = std::function<void(int exitStatus, const QString& complaint)>;

    // How a launch went.
    struct Launch {
        bool started = false;
        // Not started because no executable tool was found.
        bool programMissing = false;
        // Otherwise, why it could not be started, in the system's words.
        QString error;
    };

    virtual ~CaptureTool() = default;

    // Starts the tool; the completion runs on the main thread when it ends.
    // When it cannot be started the completion is never called.
    virtual Launch launch(const QStringList& arguments, Completion completion) = 0;
    // Ends every running tool without calling their completions (used when quitting).
    virtual void terminateAll() = 0;
};
