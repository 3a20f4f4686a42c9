#include "services/ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

#include "services/CapturedImageMimeData.h"

void ClipboardService::copyToClipboard(const CapturedImagePointer& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    if (!image) {
        return;
    }
    // The clipboard takes ownership; on X11 the data stays in this process for
    // as long as we own the selection.
    clipboard->setMimeData(new CapturedImageMimeData(image), QClipboard::Clipboard);
}

void ClipboardService::withdraw(const CapturedImagePointer& image) {
    if (holds(image)) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    }
}

bool ClipboardService::holds(const CapturedImagePointer& image) const {
    const auto* ours = qobject_cast<const CapturedImageMimeData*>(
        QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    // The capture, not the object: the one offered is replaced by its copy with
    // a thumbnail once that is made.
    return image && ours != nullptr && ours->image() && ours->image()->isSamePicture(*image);
}
