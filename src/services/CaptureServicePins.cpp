// Captures pinned over the other windows.
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "views/pin/PinnedCaptureWindow.h"

// Decodes a capture's picture into a window of its own and lists the windows still open. The list
// holds guarded pointers: a destroyed window leaves a null entry there instead of a dangling one.
void CaptureService::pinCapture(const CaptureResult& capture) {
    const CapturedImagePointer image = capture.image();
    QImage picture = image ? image->decode() : QImage();
    if (picture.isNull()) {
        reportUnreadablePicture(capture, QStringLiteral("pinned"));
        return;
    }
    auto* pin = new PinnedCaptureWindow(
        std::move(picture), [this, image] { outputs_.clipboardService.copyToClipboard(image); });
    // Null entries left by destroyed windows are dropped here, at the next pin, so they do not
    // pile up.
    pins_.removeAll(nullptr);
    pins_.append(pin);
    pin->showOn(QGuiApplication::screenAt(QCursor::pos()));
}

QList<PinnedCaptureWindow*> CaptureService::pins() const {
    QList<PinnedCaptureWindow*> open;
    for (const QPointer<PinnedCaptureWindow>& pin : pins_) {
        if (pin) {
            open.append(pin.data());
        }
    }
    return open;
}
