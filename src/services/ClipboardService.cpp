#include "services/ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtDebug>

#include "platform/ExternalClipboard.h"
#include "services/CapturedImageMimeData.h"

ClipboardService::ClipboardService(ExternalClipboard* external) : external_(external) {}

bool ClipboardService::copyToClipboard(const CapturedImagePointer& image) {
    const CapturedImagePointer offered =
        image && !image->holdsBytesInMemory() ? image->withBytesInMemory() : image;
    if (external_ != nullptr) {
        external_->clear();
        if (!offered) {
            return false;
        }
        // The same PNG the Qt clipboard would hand out (the tool's own bytes).
        const QByteArray png = CapturedImageMimeData(offered).data(QStringLiteral("image/png"));
        if (png.isEmpty() || !external_->offer(png, offered->pictureId())) {
            qWarning("Clipwren: the screenshot could not be put on the clipboard");
            return false;
        }
        return true;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    if (!offered) {
        return false;
    }
    // The clipboard takes ownership; on X11 the data stays in this process for
    // as long as we own the selection.
    clipboard->setMimeData(new CapturedImageMimeData(offered), QClipboard::Clipboard);
    return true;
}

bool ClipboardService::copyText(const QString& text) {
    if (external_ != nullptr) {
        external_->clear();
        if (!external_->offerText(text)) {
            qWarning("Clipwren: the text could not be put on the clipboard");
            return false;
        }
        return true;
    }
    // Only text: Qt offers it as text/plain and under X11's names for text.
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

void ClipboardService::withdraw(const CapturedImagePointer& image) {
    if (!holds(image)) {
        return;
    }
    if (external_ != nullptr) {
        external_->clear();
        return;
    }
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

bool ClipboardService::holds(const CapturedImagePointer& image) const {
    if (!image) {
        return false;
    }
    if (external_ != nullptr) {
        return external_->holds(image->pictureId());
    }
    const auto* ours = qobject_cast<const CapturedImageMimeData*>(
        QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    // The capture, not the object: the one offered is replaced by its copy with
    // a thumbnail once that is made.
    return ours != nullptr && ours->image() && ours->image()->isSamePicture(*image);
}
