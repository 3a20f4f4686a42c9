#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

// Blocking talk on a Unix stream socket, bounded by a deadline, for the
// compositors' IPC clients: a compositor that hangs must not hang the app.
namespace UnixSocketIo {

enum class Outcome { done, timedOut, failed };

// Waits until `fd` is ready for `events` (poll's) or the deadline passes.
Outcome waitFor(int fd, short events, const QDeadlineTimer& deadline);

// A non-blocking, close-on-exec socket connected to `path`, or -1.
int connectTo(const QString& path);

// Sends all of `bytes` (never raising SIGPIPE).
Outcome writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline);

}  // namespace UnixSocketIo
