#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/ExternalClipboard.h"

class QProcess;

// The clipboard of a Wayland session, owned through `wl-copy` (wl-clipboard):
// it speaks the compositor's data-control protocol, so it needs none of our
// windows to have the focus. One wl-copy child serves the picture until
// something else is copied (then it ends by itself) or until we take it
// back; it ends with Clipwren, as the clipboard of an X11 client does.
class WlCopyClipboard final : public QObject, public ExternalClipboard {
    Q_OBJECT

public:
    explicit WlCopyClipboard(QString program = QStringLiteral("wl-copy"),
                             QObject* parent = nullptr);
    ~WlCopyClipboard() override;

    bool offer(const QByteArray& png, quint64 key) override;
    bool offerText(const QString& text) override;
    void clear() override;
    bool holds(quint64 key) const override;

private:
    // Starts a wl-copy child that serves `bytes` as `type`, in place of the last one.
    bool serve(const QByteArray& bytes, const QString& type, quint64 key);
    // Ends the child, if any, without waiting for it to go.
    void endServer();

    QString program_;
    QPointer<QProcess> server_;
    quint64 key_ = 0;
};
