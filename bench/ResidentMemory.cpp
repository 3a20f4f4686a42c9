/*
 * Reads this process's memory use from the kernel and from malloc, after letting pending work
 * finish where a settled figure is wanted.
 */
#include "ResidentMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QThreadPool>

namespace {

constexpr int settleMilliseconds = 300;

}  // namespace

qint64 ResidentMemory::settledBytes() {
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer settled(settleMilliseconds);
    while (!settled.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents called in a loop like this leaves deleteLater objects waiting, so they are
        // flushed by hand; otherwise they would count as memory in use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    malloc_trim(0);
    return currentBytes();
}

qint64 ResidentMemory::currentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Total program size, then resident pages.
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2) {
        return -1;
    }
    return fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 ResidentMemory::allocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks get their own mapping and are counted apart from the arenas, hence the sum.
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}
