#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ByteBuffer.h"

// Runs one helper program (grim, slurp) to its end: found on PATH and started
// without a shell, given its standard input from a string, its standard
// output collected through a pipe while it runs (a screen's worth of pixels
// is tens of megabytes), its standard error left as ours, so that its own
// complaints reach the app's log. It is always reaped.
//
// A request to end this process (SIGTERM, SIGINT, SIGHUP, SIGQUIT; the app
// sends SIGTERM when it dies) while the helper runs is passed on to the
// helper, or a selection would stay on screen for nobody; once the helper is
// reaped, the request takes its ordinary course. SIGPIPE is ignored meanwhile.
// One helper runs at a time.
class ChildProcess {
public:
    struct Command {
        // arguments[0] names the program.
        std::vector<std::string> arguments;
        // The Debian package that installs it, for the message when it is missing.
        std::string package;
        // Written to its standard input, which is then closed; when empty, its
        // standard input is /dev/null.
        std::string input;
        // A program that writes more than this is stopped.
        std::size_t outputLimit = 64 * 1024;
    };

    struct Result {
        // How it ended: an exit status, or the signal that killed it.
        int exitStatus = 0;
        int killedBy = 0;
        // It wrote more than the limit and was stopped: `output` is incomplete.
        bool outputTooLong = false;
        ByteBuffer output;

        bool exitedWithZero() const { return killedBy == 0 && exitStatus == 0 && !outputTooLong; }
    };

    // Throws CaptureFailure when the program cannot be started (saying what
    // to install when it is not found) or its pipes fail.
    static Result run(const Command& command);

    // Why a run that did not exit with zero failed, "grim failed (exit status
    // 2)" or "grim was killed by signal 9", for stderr.
    static std::string failure(const std::string& program, const Result& result);
};
