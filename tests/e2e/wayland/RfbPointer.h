#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QTcpSocket>

// A pointer on a desktop driven through its VNC server (wayvnc), for a
// compositor whose seat has no devices: just enough of the RFB protocol (3.8,
// no authentication) to connect and send pointer events. Positions are in the
// server's framebuffer pixels.
class RfbPointer {
public:
    // Connects and completes the handshake; on failure says why.
    bool connectTo(quint16 port, QString* error);
    // The framebuffer's size as the server announced it.
    QSize screenSize() const { return screenSize_; }

    bool moveTo(QPoint position);
    bool press(QPoint position);
    bool release(QPoint position);
    // Presses at `from`, moves to `to` in a few steps while holding, releases there.
    bool drag(QPoint from, QPoint to);

private:
    bool send(quint8 buttons, QPoint position);
    bool read(qint64 size, QByteArray* data);
    bool write(const QByteArray& data);

    QTcpSocket socket_;
    QSize screenSize_;
};
