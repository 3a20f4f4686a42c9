#include "platform/linux/UnixSocketIo.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace UnixSocketIo {

Outcome waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    while (true) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0) {
            return Outcome::timedOut;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remaining < 0 ? -1 : int(remaining));
        if (ready > 0) {
            return Outcome::done;
        }
        if (ready < 0 && errno != EINTR) {
            return Outcome::failed;
        }
    }
}

int connectTo(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (native.isEmpty() || native.size() >= qsizetype(sizeof(address.sun_path))) {
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), native.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // A local connect succeeds or fails at once; a full backlog (EAGAIN) means
    // a server that does not accept, which is as good as none.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Outcome writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t sent =
            ::send(fd, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (sent > 0) {
            written += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Outcome waited = waitFor(fd, POLLOUT, deadline);
            if (waited != Outcome::done) {
                return waited;
            }
            continue;
        }
        return Outcome::failed;
    }
    return Outcome::done;
}

}  // namespace UnixSocketIo
