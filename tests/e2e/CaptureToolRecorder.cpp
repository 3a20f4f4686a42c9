#include "CaptureToolRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

// The real tool runs as a child so its end can be logged. A TERM to the
// recorder is passed on, and the child dies with the recorder if that is
// killed outright, so ending the recorder ends the tool exactly as ending the
// tool would.
const char* const recorderScript = R"(#!/bin/bash
log='%1'
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; status=$?; printf "exit %s %s\n" "$child" "$status" >>"$log"; exit 143' TERM INT HUP
# The start is logged only once the parent-death signal is armed, so a test
# that acts on the log never races it.
/usr/bin/setpriv --pdeathsig KILL -- /bin/bash -c \
  'printf "start %s" "$$" >>"$0"; printf " %q" "${@:2}" >>"$0"; printf "\n" >>"$0"; exec "$1" "${@:2}"' \
  "$log" '%2' "$@" &
child=$!
%3
wait "$child"
status=$?
printf 'exit %s %s\n' "$child" "$status" >>"$log"
exit "$status"
)";

}  // namespace

CaptureToolRecorder::CaptureToolRecorder(const QString& binDirectory, const QString& logPath,
                                         const QString& realTool)
    : scriptPath_(binDirectory + QStringLiteral("/clipwren-capture")),
      logPath_(logPath),
      realTool_(realTool) {
    installed_ = QFileInfo(realTool_).isExecutable() && writeScript(QString());
}

bool CaptureToolRecorder::createOutputFileDuringRun() {
    // The tool refuses an output path that exists when it starts, so the file
    // appears a moment later, while the selection is up. The output path is
    // the last argument.
    return writeScript(QStringLiteral("( sleep 1; : >\"${@: -1}\" ) &"));
}

bool CaptureToolRecorder::writeScript(const QString& whileRunning) {
    QFile script(scriptPath_);
    return script.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           script.write(QString::fromLatin1(recorderScript)
                            .arg(logPath_, realTool_, whileRunning)
                            .toUtf8()) > 0 &&
           script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
}

QList<CaptureToolRecorder::Run> CaptureToolRecorder::runs() const {
    QList<Run> runs;
    QMap<pid_t, qsizetype> indexByPid;
    // The script writes a start line in pieces: a line without its newline
    // yet is still being written.
    const QString text = logText();
    const QString completeLines = text.left(text.lastIndexOf(QLatin1Char('\n')) + 1);
    for (const QString& line : completeLines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2) {
            continue;
        }
        const auto pid = static_cast<pid_t>(words[1].toInt());
        if (words[0] == QLatin1String("start")) {
            indexByPid.insert(pid, runs.size());
            runs.append(Run{pid, words.mid(2), std::nullopt});
        } else if (words[0] == QLatin1String("exit") && words.size() == 3 &&
                   indexByPid.contains(pid)) {
            runs[indexByPid.value(pid)].exitStatus = words[2].toInt();
        }
    }
    return runs;
}

QString CaptureToolRecorder::logText() const {
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(file.readAll());
}
