#pragma once

#include <QStringList>
#include <functional>

// The external screen-capture program, run as a child process with an
// argument list (never through a shell).
class CaptureTool {
public:
    // Receives the exit status; anything but 0 (including a crash or a kill) is a failure.
    using Completion = std::function<void(int exitStatus)>;

    virtual ~CaptureTool() = default;

    // Starts the tool; the completion runs on the main thread when it ends.
    // Answers false, and never calls the completion, when it cannot be started.
    virtual bool launch(const QStringList& arguments, Completion completion) = 0;
    // Ends every running tool without calling their completions (used when quitting).
    virtual void terminateAll() = 0;
};
