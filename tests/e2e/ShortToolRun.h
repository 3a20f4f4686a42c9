#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace e2e {

struct ShortToolRun {
    // -1 when the tool did not end by itself within the time given.
    int exitCode = -1;
    QByteArray output;
};

// Runs a short tool (xprop, swaymsg, grim, ...) to its end in `process`,
// which the caller has given its environment and process group; its standard
// input is empty. A tool that neither ends nor exits normally in `timeoutMs`
// is killed.
ShortToolRun runShortTool(QProcess& process, const QString& program, const QStringList& arguments,
                          int timeoutMs);

}  // namespace e2e
