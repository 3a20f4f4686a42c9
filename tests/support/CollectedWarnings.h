#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects our own warnings (the stderr lines that start "Clipwren:") logged
// while it exists; the toolkit's own chatter is left out.
class CollectedWarnings {
public:
    CollectedWarnings() {
        lines().clear();
        previous_ = qInstallMessageHandler(&CollectedWarnings::collect);
    }
    ~CollectedWarnings() { qInstallMessageHandler(previous_); }
    CollectedWarnings(const CollectedWarnings&) = delete;
    CollectedWarnings& operator=(const CollectedWarnings&) = delete;

    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QStringLiteral("Clipwren:"))) {
            lines().append(text);
        }
    }

    QtMessageHandler previous_ = nullptr;
};
