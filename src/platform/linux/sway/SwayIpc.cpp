#include "platform/linux/sway/SwayIpc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocalSocket>
#include <QPointer>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/linux/UnixSocketIo.h"

namespace {

constexpr char magic[] = "i3-ipc";
constexpr int magicSize = 6;

using UnixSocketIo::connectTo;
using UnixSocketIo::Outcome;
using UnixSocketIo::waitFor;
using UnixSocketIo::writeAll;

// Appends exactly `count` bytes to `out`. Memory grows with what arrives,
// never ahead of it.
Outcome readExactly(int fd, qsizetype count, QByteArray& out, const QDeadlineTimer& deadline) {
    char chunk[65536];
    while (count > 0) {
        const ssize_t got = ::recv(fd, chunk, std::min<qsizetype>(count, sizeof(chunk)), 0);
        if (got > 0) {
            out.append(chunk, got);
            count -= got;
            continue;
        }
        if (got == 0) {
            return Outcome::failed;  // closed by the peer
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
    return Outcome::done;
}

struct Frame {
    SwayIpc::Header header;
    QByteArray payload;
};

Outcome exchange(int fd, quint32 type, const QByteArray& payload, const QDeadlineTimer& deadline,
                 Frame& reply) {
    Outcome outcome = writeAll(fd, SwayIpc::encode(type, payload), deadline);
    if (outcome != Outcome::done) {
        return outcome;
    }
    QByteArray header;
    outcome = readExactly(fd, SwayIpc::headerSize, header, deadline);
    if (outcome != Outcome::done) {
        return outcome;
    }
    const auto decoded = SwayIpc::decodeHeader(header);
    if (!decoded) {
        qWarning("sway IPC: the reply is not a sway message or too large");
        return Outcome::failed;
    }
    reply.header = *decoded;
    outcome = readExactly(fd, decoded->length, reply.payload, deadline);
    if (outcome != Outcome::done) {
        return outcome;
    }
    // Each request is answered before the next is sent, so a reply of another
    // type means we lost our place in the stream.
    return decoded->type == type ? Outcome::done : Outcome::failed;
}

std::optional<QJsonDocument> parseJson(const QByteArray& payload) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return document;
}

}  // namespace

QString SwayIpc::socketPathFromEnvironment() {
    return qEnvironmentVariable("SWAYSOCK");
}

QByteArray SwayIpc::encode(quint32 type, const QByteArray& payload) {
    QByteArray bytes(magic, magicSize);
    const auto length = quint32(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), sizeof(length));
    bytes.append(reinterpret_cast<const char*>(&type), sizeof(type));
    bytes.append(payload);
    return bytes;
}

std::optional<SwayIpc::Header> SwayIpc::decodeHeader(const QByteArray& bytes) {
    if (bytes.size() < headerSize || std::memcmp(bytes.constData(), magic, magicSize) != 0) {
        return std::nullopt;
    }
    Header header;
    std::memcpy(&header.length, bytes.constData() + magicSize, sizeof(header.length));
    std::memcpy(&header.type, bytes.constData() + magicSize + 4, sizeof(header.type));
    if (header.length > maxPayloadSize) {
        return std::nullopt;
    }
    return header;
}

SwayIpc::SwayIpc(QString socketPath, QObject* parent)
    : QObject(parent),
      socketPath_(socketPath.isEmpty() ? socketPathFromEnvironment() : std::move(socketPath)) {}

SwayIpc::~SwayIpc() {
    closeRequestConnection();
}

void SwayIpc::closeRequestConnection() {
    if (requestFd_ >= 0) {
        ::close(requestFd_);
        requestFd_ = -1;
    }
}

std::optional<QJsonDocument> SwayIpc::request(MessageType type, const QByteArray& payload,
                                              int timeoutMs) {
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    // A connection kept from an earlier request may have been closed by a
    // sway that restarted since: then one fresh connection is tried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool reused = requestFd_ >= 0;
        if (!reused) {
            requestFd_ = connectTo(socketPath_);
            if (requestFd_ < 0) {
                return std::nullopt;
            }
        }
        Frame reply;
        const Outcome outcome = exchange(requestFd_, quint32(type), payload, deadline, reply);
        if (outcome == Outcome::done) {
            auto document = parseJson(reply.payload);
            if (!document) {
                qWarning("sway IPC: the reply is not JSON");
            }
            return document;
        }
        // Whatever is still on its way would answer the wrong request.
        closeRequestConnection();
        if (outcome == Outcome::timedOut) {
            qWarning("sway IPC: no reply within %d ms", timeoutMs);
            return std::nullopt;
        }
        if (!reused) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool SwayIpc::runCommand(const QString& command, int timeoutMs) {
    const auto reply = request(MessageType::runCommand, command.toUtf8(), timeoutMs);
    if (!reply || !reply->isArray() || reply->array().isEmpty()) {
        return false;
    }
    bool allDone = true;
    for (const QJsonValue& entry : reply->array()) {
        const QJsonObject result = entry.toObject();
        if (result.value(QLatin1String("success")).toBool(false)) {
            continue;
        }
        allDone = false;
        qWarning("sway IPC: command failed: %s",
                 qUtf8Printable(result.value(QLatin1String("error")).toString()));
    }
    return allDone;
}

bool SwayIpc::isSubscribed() const {
    return events_ != nullptr;
}

bool SwayIpc::subscribeToBindings(int timeoutMs) {
    if (events_ != nullptr) {
        return true;
    }
    const int fd = connectTo(socketPath_);
    if (fd < 0) {
        return false;
    }
    // The handshake is a request like any other; the events that follow it
    // are read as they come.
    Frame reply;
    const Outcome outcome = exchange(fd, quint32(MessageType::subscribe),
                                     QByteArrayLiteral("[\"binding\", \"workspace\"]"),
                                     QDeadlineTimer(std::max(timeoutMs, 0)), reply);
    const auto document = outcome == Outcome::done ? parseJson(reply.payload) : std::nullopt;
    if (!document || !document->object().value(QLatin1String("success")).toBool(false)) {
        ::close(fd);
        return false;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return false;
    }
    events_ = socket;
    eventBuffer_.clear();
    connect(socket, &QLocalSocket::readyRead, this, &SwayIpc::readEvents);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (events_ == socket) {
            dropSubscription();
            emit subscriptionLost();
        }
    });
    // Events may have arrived with the reply.
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &SwayIpc::readEvents, Qt::QueuedConnection);
    }
    return true;
}

void SwayIpc::dropSubscription() {
    if (events_ == nullptr) {
        return;
    }
    QLocalSocket* socket = std::exchange(events_, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    eventBuffer_.clear();
}

void SwayIpc::readEvents() {
    if (events_ == nullptr) {
        return;
    }
    eventBuffer_.append(events_->readAll());
    const QPointer<SwayIpc> alive(this);
    while (eventBuffer_.size() >= headerSize) {
        const auto header = decodeHeader(eventBuffer_.left(headerSize));
        if (!header) {
            qWarning("sway IPC: an event is not a sway message or too large");
            dropSubscription();
            emit subscriptionLost();
            return;
        }
        if (eventBuffer_.size() < headerSize + qsizetype(header->length)) {
            return;  // the rest is still on its way
        }
        const QByteArray payload = eventBuffer_.mid(headerSize, header->length);
        eventBuffer_.remove(0, headerSize + header->length);
        if (header->type != bindingEvent && header->type != workspaceEvent) {
            continue;
        }
        const QJsonObject event = parseJson(payload).value_or(QJsonDocument()).object();
        const QString change = event.value(QLatin1String("change")).toString();
        if (header->type == workspaceEvent) {
            // Workspace events come with every change of focus; only a
            // reload matters here.
            if (change != QLatin1String("reload")) {
                continue;
            }
            emit configReloaded();
        } else {
            if (change != QLatin1String("run")) {
                continue;
            }
            const QString command = event.value(QLatin1String("binding"))
                                        .toObject()
                                        .value(QLatin1String("command"))
                                        .toString();
            emit bindingRun(command);
        }
        // A receiver may have destroyed us, or ended the subscription.
        if (alive.isNull() || events_ == nullptr) {
            return;
        }
    }
}
