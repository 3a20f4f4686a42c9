#include "platform/linux/hyprland/HyprlandIpc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QLocalSocket>
#include <QPointer>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/linux/UnixSocketIo.h"

namespace {

using UnixSocketIo::connectTo;
using UnixSocketIo::Outcome;
using UnixSocketIo::waitFor;
using UnixSocketIo::writeAll;

// An event line longer than this is no event of Hyprland's.
constexpr qsizetype maxEventLineSize = 1 << 20;

// Reads until the peer closes the connection.
Outcome readToEnd(int fd, QByteArray& out, const QDeadlineTimer& deadline) {
    char chunk[65536];
    while (true) {
        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
        if (got > 0) {
            if (out.size() + got > HyprlandIpc::maxReplySize) {
                return Outcome::failed;
            }
            out.append(chunk, got);
            continue;
        }
        if (got == 0) {
            return Outcome::done;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const Outcome waited = waitFor(fd, POLLIN, deadline);
            if (waited != Outcome::done) {
                return waited;
            }
            continue;
        }
        return Outcome::failed;
    }
}

}  // namespace

QString HyprlandIpc::requestSocketPath(const QString& signature, const QString& runtimeDirectory) {
    if (signature.isEmpty()) {
        return {};
    }
    const QString name = QStringLiteral("hypr/%1/.socket.sock").arg(signature);
    if (!runtimeDirectory.isEmpty()) {
        const QString current = QDir(runtimeDirectory).filePath(name);
        if (QFileInfo::exists(current)) {
            return current;
        }
    }
    return QDir(QStringLiteral("/tmp")).filePath(name);
}

QString HyprlandIpc::requestSocketPathFromEnvironment() {
    return requestSocketPath(qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE"),
                             qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

HyprlandIpc::HyprlandIpc(QString requestSocketPath, QObject* parent)
    : QObject(parent),
      requestSocketPath_(requestSocketPath.isEmpty() ? requestSocketPathFromEnvironment()
                                                     : std::move(requestSocketPath)) {}

HyprlandIpc::~HyprlandIpc() = default;

QString HyprlandIpc::eventSocketPath() const {
    if (requestSocketPath_.isEmpty()) {
        return {};
    }
    return QFileInfo(requestSocketPath_).dir().filePath(QStringLiteral(".socket2.sock"));
}

std::optional<QByteArray> HyprlandIpc::request(const QByteArray& request, int timeoutMs) {
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    const int fd = connectTo(requestSocketPath_);
    if (fd < 0) {
        return std::nullopt;
    }
    QByteArray reply;
    Outcome outcome = writeAll(fd, request, deadline);
    if (outcome == Outcome::done) {
        outcome = readToEnd(fd, reply, deadline);
    }
    ::close(fd);
    if (outcome == Outcome::timedOut) {
        qWarning("Hyprland IPC: no complete answer to \"%s\" within %d ms", request.constData(),
                 timeoutMs);
    }
    if (outcome != Outcome::done) {
        return std::nullopt;
    }
    return reply;
}

std::optional<QJsonDocument> HyprlandIpc::requestJson(const QString& command, int timeoutMs) {
    const auto reply = request("j/" + command.toUtf8(), timeoutMs);
    if (!reply) {
        return std::nullopt;
    }
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(*reply, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("Hyprland IPC: the answer to %s is not JSON", qUtf8Printable(command));
        return std::nullopt;
    }
    return document;
}

bool HyprlandIpc::keyword(const QString& name, const QString& value, int timeoutMs) {
    // The empty flags before the '/' keep a '/' in the value (a path) from
    // being read as the end of the flags.
    const auto reply =
        request(QStringLiteral("/keyword %1 %2").arg(name, value).toUtf8(), timeoutMs);
    if (!reply) {
        return false;
    }
    if (reply->trimmed() != "ok") {
        qWarning("Hyprland IPC: keyword %s %s: %s", qUtf8Printable(name), qUtf8Printable(value),
                 reply->trimmed().constData());
        return false;
    }
    return true;
}

bool HyprlandIpc::isListening() const {
    return events_ != nullptr;
}

bool HyprlandIpc::listenToEvents(int timeoutMs) {
    if (events_ != nullptr) {
        return true;
    }
    const QString path = eventSocketPath();
    if (path.isEmpty()) {
        return false;
    }
    auto* socket = new QLocalSocket(this);
    socket->connectToServer(path, QIODevice::ReadOnly);
    if (!socket->waitForConnected(std::max(timeoutMs, 0))) {
        delete socket;
        return false;
    }
    events_ = socket;
    eventBuffer_.clear();
    connect(socket, &QLocalSocket::readyRead, this, &HyprlandIpc::readEvents);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (events_ == socket) {
            dropEvents();
            emit eventsLost();
        }
    });
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &HyprlandIpc::readEvents, Qt::QueuedConnection);
    }
    return true;
}

void HyprlandIpc::dropEvents() {
    if (events_ == nullptr) {
        return;
    }
    QLocalSocket* socket = std::exchange(events_, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    eventBuffer_.clear();
}

void HyprlandIpc::readEvents() {
    if (events_ == nullptr) {
        return;
    }
    eventBuffer_.append(events_->readAll());
    const QPointer<HyprlandIpc> alive(this);
    while (true) {
        const qsizetype end = eventBuffer_.indexOf('\n');
        if (end < 0) {
            if (eventBuffer_.size() > maxEventLineSize) {
                qWarning("Hyprland IPC: an event line without end; no more events are read");
                dropEvents();
                emit eventsLost();
            }
            return;
        }
        const QByteArray line = eventBuffer_.left(end);
        eventBuffer_.remove(0, end + 1);
        const qsizetype separator = line.indexOf(">>");
        if (separator < 0) {
            continue;
        }
        const QByteArray name = line.left(separator);
        if (name == "custom") {
            emit customEvent(QString::fromUtf8(line.mid(separator + 2)));
        } else if (name == "configreloaded") {
            emit configReloaded();
        } else {
            continue;
        }
        // A receiver may have destroyed us, or stopped listening.
        if (alive.isNull() || events_ == nullptr) {
            return;
        }
    }
}
