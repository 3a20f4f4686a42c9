/*
 * Speaks the client side of the RFB handshake over a TCP socket on the loopback address, then
 * turns pointer moves and left-button presses into pointer event messages. connectTo() has to
 * succeed first, since the other calls write to the socket it opens. read() and write() block
 * until their bytes have moved or a wait times out, so no running Qt event loop is needed.
 */
#include "RfbPointer.h"

#include <QtEndian>

namespace {

constexpr int timeoutMs = 10000;
constexpr quint8 securityNone = 1;
constexpr quint8 pointerEvent = 5;
constexpr quint8 leftButton = 1;

}  // namespace

bool RfbPointer::connectTo(quint16 port, QString* error) {
    socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket_.waitForConnected(timeoutMs)) {
        *error =
            QStringLiteral("no VNC server on port %1: %2").arg(port).arg(socket_.errorString());
        return false;
    }
    QByteArray data;
    if (!read(12, &data) || !data.startsWith("RFB 003.")) {
        *error = QStringLiteral("not an RFB server: ") + QString::fromLatin1(data);
        return false;
    }
    // The byte read here is the number of security types that follow; 0 means the server turned
    // the connection down.
    if (!write("RFB 003.008\n") || !read(1, &data) || data.at(0) == 0) {
        *error = QStringLiteral("the server refused the connection");
        return false;
    }
    QByteArray types;
    if (!read(static_cast<quint8>(data.at(0)), &types) ||
        !types.contains(static_cast<char>(securityNone))) {
        *error = QStringLiteral("the server wants authentication");
        return false;
    }
    if (!write(QByteArray(1, static_cast<char>(securityNone))) || !read(4, &data) ||
        qFromBigEndian<quint32>(data.constData()) != 0) {
        *error = QStringLiteral("the server did not accept us without authentication");
        return false;
    }
    // Shared: other clients may stay. ServerInit: width, height, pixel format, name.
    if (!write(QByteArray(1, 1)) || !read(24, &data)) {
        *error = QStringLiteral("the server did not describe its screen");
        return false;
    }
    // Width is at byte 0, height at 2, the pixel format at 4 to 19 and the name's length at 20,
    // the numbers big-endian.
    screenSize_ = QSize(qFromBigEndian<quint16>(data.constData()),
                        qFromBigEndian<quint16>(data.constData() + 2));
    const quint32 nameLength = qFromBigEndian<quint32>(data.constData() + 20);
    QByteArray name;
    if (!read(nameLength, &name)) {
        *error = QStringLiteral("the server's greeting ended early");
        return false;
    }
    return true;
}

// The same message as release(): an event carries the whole button state, so calling this after
// press() lets go of the button.
bool RfbPointer::moveTo(QPoint position) {
    return send(0, position);
}

bool RfbPointer::press(QPoint position) {
    return send(leftButton, position);
}

bool RfbPointer::release(QPoint position) {
    return send(0, position);
}

bool RfbPointer::drag(QPoint from, QPoint to) {
    constexpr int steps = 8;
    bool ok = moveTo(from) && press(from);
    for (int step = 1; ok && step <= steps; ++step) {
        // QPoint division rounds to the nearest pixel: from (700, 350) to (1000, 550), step 1 adds
        // (37.5, 25) and gives (738, 375); step 8 is exactly `to`.
        ok = send(leftButton, from + (to - from) * step / steps);
    }
    return ok && release(to);
}

bool RfbPointer::send(quint8 buttons, QPoint position) {
    QByteArray message(6, 0);
    message[0] = static_cast<char>(pointerEvent);
    message[1] = static_cast<char>(buttons);
    qToBigEndian<quint16>(static_cast<quint16>(position.x()), message.data() + 2);
    qToBigEndian<quint16>(static_cast<quint16>(position.y()), message.data() + 4);
    return write(message);
}

bool RfbPointer::read(qint64 size, QByteArray* data) {
    data->clear();
    // TCP may deliver a message in pieces, so collect until `size` bytes are there. The timeout
    // applies to each wait, and a size of 0 succeeds at once.
    while (data->size() < size) {
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(timeoutMs)) {
            return false;
        }
        data->append(socket_.read(size - data->size()));
    }
    return true;
}

bool RfbPointer::write(const QByteArray& data) {
    if (socket_.write(data) != data.size()) {
        return false;
    }
    while (socket_.bytesToWrite() > 0) {
        if (!socket_.waitForBytesWritten(timeoutMs)) {
            return false;
        }
    }
    return true;
}
