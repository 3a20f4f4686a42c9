// Copy Text: the text in a capture, read and put on the clipboard.
#include <QtDebug>

#include "app/FloatingPanel.h"
#include "models/TextExcerpt.h"
#include "platform/Notifications.h"
#include "platform/Scheduler.h"
#include "platform/TextRecognizer.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "views/capture/CapturePreviewGlassView.h"

namespace {

// Reads the text in a capture on a worker, puts it on the clipboard and tells the outcome on the
// preview card or in a desktop notice. The capture's id is marked as being read before the work
// starts and cleared when the reply arrives, which also turns away a second request in between.
// The reply carries only the id, the name and two strings, because the card may have closed or
// changed to another capture meanwhile.
const QString textCopiedSummary = QStringLiteral("Text copied");
const QString noTextSummary = QStringLiteral("No text found");
const QString textNotCopiedSummary = QStringLiteral("Text not copied");
const QString readingNotice = QStringLiteral("Reading text…");

QString nameOrCapture(const QString& name) {
    return name.isEmpty() ? QStringLiteral("the capture") : QStringLiteral("“%1”").arg(name);
}

using Recognition = TextRecognizer::Recognition;

// Puts a failure met before the recognizer runs into the recognizer's own result type, so both
// kinds reach finishReadingText the same way.
Recognition failure(const QString& problem) {
    return {Recognition::Outcome::failed, {}, problem};
}

// Runs on a worker: the full picture is decoded there too, since a 4K one
// takes a while and its bytes may have to be read back from disk first.
Recognition readPicture(const CapturedImagePointer& image, const TextRecognizer* recognizer) {
    if (recognizer == nullptr) {
        return failure(QStringLiteral("Clipwren was built without text recognition."));
    }
    const QImage picture = image ? image->decode() : QImage();
    if (picture.isNull()) {
        return failure(QStringLiteral("Its picture can no longer be read."));
    }
    return recognizer->recognize(picture);
}

}  // namespace

// A repeated request for a capture still being read is dropped without a notice. The check goes by
// id, so different captures can be read at the same time.
void CaptureService::copyText(const CaptureResult& capture) {
    if (isReadingText(capture.id())) {
        return;
    }
    readText(capture.image(), capture.id(), capture.displayName());
}

void CaptureService::readText(const CapturedImagePointer& image, const QUuid& id,
                              const QString& name) {
    readingText_.insert(id);
    emit readingTextChanged();
    if (CapturePreviewGlassView* card = cardShowing(id)) {
        card->showNotice(readingNotice);
    }
    // Fetched before the work is handed over, so the worker itself uses no member of the service;
    // this is captured for the reply alone.
    const TextRecognizer* recognizer = platform_.textRecognizer;
    platform_.scheduler.runInBackground(
        this, [this, image, id, name, recognizer]() -> std::function<void()> {
            const Recognition recognition = readPicture(image, recognizer);
            const bool found = recognition.outcome == Recognition::Outcome::text;
            // The outcome shrinks to two strings: text if some was found, otherwise a problem if
            // reading failed. Both empty means that the picture was read and holds no text.
            return [this, id, name, text = found ? recognition.text : QString(),
                    problem = recognition.problem] { finishReadingText(id, name, text, problem); };
        });
}

void CaptureService::finishReadingText(const QUuid& id, const QString& name, const QString& text,
                                       const QString& problem) {
    readingText_.remove(id);
    emit readingTextChanged();
    // Looked up again, since the card that showed the reading notice may be gone by now.
    CapturePreviewGlassView* card = cardShowing(id);
    // A failure goes to stderr and to a desktop notice even when the card shows it, whereas copied
    // text and “no text” use the notice only if there is no card.
    const auto report = [this, card](const QString& summary, const QString& body) {
        qWarning("Clipwren: %s", qUtf8Printable(body));
        if (card != nullptr) {
            card->showNoticeBriefly(summary);
        }
        platform_.notifications.notify({summary, body, QString(), {}});
    };
    if (!text.isEmpty()) {
        // Only found text replaces what the clipboard holds.
        if (!outputs_.clipboardService.copyText(text)) {
            report(textNotCopiedSummary,
                   QStringLiteral("The text of %1 could not be put on the clipboard.")
                       .arg(nameOrCapture(name)));
        } else if (card != nullptr) {
            card->showNoticeBriefly(textCopiedSummary);
        } else {
            platform_.notifications.notify(
                {textCopiedSummary, TextExcerpt::firstWords(text), QString(), {}});
        }
        return;
    }
    if (!problem.isEmpty()) {
        // A failure is no "no text": it says that the text was not copied, and why.
        report(textNotCopiedSummary, QStringLiteral("The text of %1 could not be read. %2")
                                         .arg(nameOrCapture(name), problem));
        return;
    }
    // Not a failure, but a script that asked for the text learns why there is none.
    qWarning("Clipwren: no text found in %s", qUtf8Printable(nameOrCapture(name)));
    if (card != nullptr) {
        card->showNoticeBriefly(noTextSummary);
        return;
    }
    platform_.notifications.notify(
        {noTextSummary,
         QStringLiteral("Clipwren found no text in %1; the clipboard is as it was.")
             .arg(nameOrCapture(name)),
         QString(),
         {}});
}

// Gives null unless the preview is visible and its card shows this very capture, so a notice
// cannot land on another capture's card. The cast also gives null for content of another class.
CapturePreviewGlassView* CaptureService::cardShowing(const QUuid& id) const {
    if (!previewWindow_ || !previewWindow_->isVisible()) {
        return nullptr;
    }
    auto* card = qobject_cast<CapturePreviewGlassView*>(previewWindow_->contentView());
    return card != nullptr && card->result().id() == id ? card : nullptr;
}
