#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A clipboard that a helper program owns for us. Wayland compositors hand the
// clipboard only to a client with a focused window, or to a client of their
// data-control protocol: there the picture (or a capture's text) is offered by such a helper, which
// keeps serving it until something else is copied or Clipwren quits.
class ExternalClipboard {
public:
    virtual ~ExternalClipboard() = default;

    // Offers `png` as image/png in place of whatever the clipboard held; `key`
    // names the picture for holds(). False when it could not be offered.
    virtual bool offer(const QByteArray& png, quint64 key) = 0;
    // Offers `text` as text/plain (UTF-8) in place of whatever the clipboard
    // held. False when it could not be offered.
    virtual bool offerText(const QString& text) = 0;
    // Takes our offer back; what others copied since is left alone.
    virtual void clear() = 0;
    // Whether the clipboard still holds the picture offered with `key`.
    virtual bool holds(quint64 key) const = 0;
};
