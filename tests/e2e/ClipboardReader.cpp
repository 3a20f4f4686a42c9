/*
 * Runs one xclip process for each question and turns its exit and output into an optional value.
 * The list of types is itself a read of the type TARGETS, so both questions share one time limit
 * and one notion of failure.
 */
#include "ClipboardReader.h"

#include <QProcess>

#include "VirtualDesktop.h"

namespace {

constexpr int readTimeoutMs = 15000;

}  // namespace

std::optional<QByteArray> ClipboardReader::read(const QString& type) const {
    QProcess xclip;
    xclip.setProcessEnvironment(desktop_.environment());
    xclip.setStandardInputFile(QProcess::nullDevice());
    desktop_.adopt(xclip);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), type, QStringLiteral("-o")});
    if (!xclip.waitForFinished(readTimeoutMs) || xclip.exitStatus() != QProcess::NormalExit) {
        // Reached after a timeout, a failed start or a crash alike; the short wait lets the killed
        // child be reaped before the QProcess goes out of scope.
        xclip.kill();
        xclip.waitForFinished(1000);
        return std::nullopt;
    }
    // xclip reports a refused type either way: a failure, or success with no data.
    const QByteArray data = xclip.readAllStandardOutput();
    if (xclip.exitCode() != 0 || data.isEmpty()) {
        return std::nullopt;
    }
    return data;
}

std::optional<QStringList> ClipboardReader::targets() const {
    const auto listing = read(QStringLiteral("TARGETS"));
    if (!listing) {
        return std::nullopt;
    }
    // One type stands on each line: "TARGETS\nimage/png\n" gives two entries, and the final
    // newline adds no empty third.
    return QString::fromUtf8(*listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ClipboardReader::isProtocolTarget(const QString& target) {
    static const QStringList protocol{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                      QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS")};
    return protocol.contains(target);
}
