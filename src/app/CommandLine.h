#pragma once

#include <QString>
#include <QStringList>
#include <variant>

#include "app/LaunchRequest.h"

// Reads the program's arguments before the application object exists, so that
// --help and --version answer without a display (over SSH, in a script). It
// owns the options, their help text and the exit codes of a launch that ends here.
class CommandLine {
public:
    // A launch that ends at once: what to print and the code to exit with.
    struct Exit {
        int code = 0;
        QString standardOutput;
        QString standardError;

        bool operator==(const Exit&) const = default;
    };
    using Outcome = std::variant<LaunchRequest, Exit>;

    static constexpr int successExitCode = 0;
    static constexpr int usageErrorExitCode = 2;

    // `arguments` is the whole command line, program name first. The help
    // ends with `sessionLine` (the session and backends found) when given.
    static Outcome parse(const QStringList& arguments, const QString& sessionLine = QString());
    // The session named with --session on a command line parse() accepted.
    static QString sessionOverride(const QStringList& arguments);
    // The one-line synopsis, and the whole help that starts with it.
    static QString usage();
    static QString helpText(const QString& sessionLine = QString());
};
