// Markup: a capture or a picture file in the markup window, and what its
// Copy and Save do.
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <algorithm>

#include "models/WholeNumber.h"
#include "models/markup/MarkupStyle.h"
#include "platform/Dialogs.h"
#include "platform/Notifications.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SettingsStore.h"
#include "views/capture/CapturePreviewGlassView.h"
#include "views/markup/MarkupWindow.h"

namespace {

// The format a file is written back in: the one its name says.
ImageFormat formatOfFileName(const QString& path) {
    // The suffix is lower-cased, so “Photo.JPG” counts as JPEG too. Any other suffix, or none,
    // gives PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg") ? ImageFormat::jpg
                                                                               : ImageFormat::png;
}

// Marks are drawn at the scale of the screen the window opens on, so they
// look the same size over a HiDPI capture as over another.
QScreen* pointerScreen() {
    // screenAt() gives null when the pointer's position is on no screen. The primary screen can be
    // null as well, so callers must check the result.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

void CaptureService::openMarkup(const CaptureResult& capture) {
    // A capture has at most one open markup window, so a second request only brings that one to
    // the front. Sessions whose window is already gone are passed over.
    for (const std::shared_ptr<MarkupSession>& session : markupSessions_) {
        if (session->captureId == capture.id() && session->window) {
            session->window->raise();
            session->window->activateWindow();
            return;
        }
    }
    const CapturedImagePointer image = capture.image();
    // A capture without an image and one whose bytes do not decode both end as a null picture, and
    // so in the same report.
    QImage picture = image ? image->decode() : QImage();
    if (picture.isNull()) {
        reportUnreadablePicture(capture, QStringLiteral("marked up"));
        return;
    }
    auto session = std::make_shared<MarkupSession>();
    session->captureId = capture.id();
    session->name = capture.displayName();
    // Without a local file the session has no path, and its first Save goes through Save As. With
    // one, the stamp taken here is what saveMarkup() later compares the file against.
    if (capture.savedURL() && capture.savedURL()->isLocalFile()) {
        session->path = capture.savedURL()->toLocalFile();
        session->format = formatOfFileName(*session->path);
        session->stamp = platform_.fileManager.stamp(*session->path);
    }
    openMarkupWindow(std::move(picture), std::move(session));
    // The hold is released in markupWindowClosed(). The session has been moved from by now, so the
    // id is taken from the capture.
    if (CapturePreviewGlassView* card = cardShowing(capture.id())) {
        card->holdOpen(true);
    }
}

bool CaptureService::openMarkupOfFile(const QString& path) {
    QImageReader reader(path);
    const QByteArray format = reader.format();
    const QImage picture = (format == "png" || format == "jpeg") ? reader.read() : QImage();
    if (picture.isNull()) {
        const QString reason = format == "png" || format == "jpeg"
                                   ? reader.errorString()
                                   : QStringLiteral("it is not a PNG or JPEG picture");
        qWarning("Clipwren: “%s” could not be opened for markup: %s", qUtf8Printable(path),
                 qUtf8Printable(reason));
        platform_.notifications.notify({QStringLiteral("Picture not opened"),
                                        QStringLiteral("“%1” could not be opened for markup: %2.")
                                            .arg(QFileInfo(path).fileName(), reason),
                                        QString(),
                                        {}});
        return false;
    }
    // The session gets no capture id, so saving it changes no capture record and isMarkingUp()
    // never matches it.
    auto session = std::make_shared<MarkupSession>();
    session->name = QFileInfo(path).fileName();
    session->path = path;
    // The format comes from the reader and not from the suffix, so JPEG data in a file named
    // “.png” is written back as JPEG.
    session->format = format == "jpeg" ? ImageFormat::jpg : ImageFormat::png;
    session->stamp = platform_.fileManager.stamp(path);
    openMarkupWindow(picture, std::move(session));
    return true;
}

void CaptureService::openMarkupWindow(QImage picture, std::shared_ptr<MarkupSession> session) {
    QScreen* screen = pointerScreen();
    if (screen != nullptr) {
        picture.setDevicePixelRatio(screen->devicePixelRatio());
    }
    // The window goes before this service only when it is closed; the
    // session outlives both for a Save the window's question started.
    MarkupWindow::Actions actions;
    actions.copy = [this](const QImage& flattened) { copyMarkup(flattened); };
    // Save and Save As share one session, so a Save As changes the file that the next Save writes
    // to.
    actions.save = [this, session](const QImage& flattened) {
        return saveMarkup(*session, flattened);
    };
    actions.saveAs = [this, session](const QImage& flattened) {
        return saveMarkupAs(*session, flattened);
    };
    actions.askBeforeClosing = [this, name = session->name] {
        const std::optional<int> answer = platform_.dialogs.runQuestion(
            {QStringLiteral("Save the marks on “%1”?").arg(name),
             QStringLiteral("The marks are lost if they are not saved."),
             {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")}});
        // The answer is the index of the button in the list above. No answer at all matches
        // neither 0 nor 1 and so counts as Cancel, which keeps the marks.
        if (answer == 0) {
            return MarkupWindow::CloseAnswer::save;
        }
        return answer == 1 ? MarkupWindow::CloseAnswer::discard : MarkupWindow::CloseAnswer::cancel;
    };
    actions.askFirstStepNumber = [this](int current) -> std::optional<int> {
        const std::optional<QString> answer = platform_.dialogs.runTextFieldAlert(
            {QStringLiteral("First step number"),
             QStringLiteral("The numbered steps count up from this number (0 to 9999)."),
             QStringLiteral("Renumber"), QStringLiteral("Cancel"), QString::number(current),
             QSize(120, 24)});
        // Spaces around the number are dropped, and the limit of 4 digits matches the 0 to 9999 in
        // the prompt. A cancelled prompt gives no number.
        return answer ? parseWholeNumber(answer->trimmed(), 4) : std::nullopt;
    };
    // Styles are kept for each tool separately; a tool with none stored starts from the default
    // style.
    actions.loadStyle = [this](MarkupTool tool) {
        return settingsStore_.markupStyle(tool).value_or(MarkupStyle::defaultStyle());
    };
    actions.storeStyle = [this](MarkupTool tool, const MarkupStyle& style) {
        settingsStore_.setMarkupStyle(tool, style);
    };
    auto* window = new MarkupWindow(std::move(picture), session->name, std::move(actions));
    // The window is set before the session joins the list, because isMarkingUp() and
    // markupWindows() ignore a session without one.
    session->window = window;
    markupSessions_.append(session);
    connect(window, &MarkupWindow::closed, this, [this, session] { markupWindowClosed(session); });
    window->showOn(screen);
}

void CaptureService::markupWindowClosed(const std::shared_ptr<MarkupSession>& session) {
    // The session must leave the list first: its window may still exist while it reports that it
    // closed, and isMarkingUp() would then count it and the card would stay held open.
    markupSessions_.removeAll(session);
    if (session->captureId && !isMarkingUp(*session->captureId)) {
        if (CapturePreviewGlassView* card = cardShowing(*session->captureId)) {
            card->holdOpen(false);
        }
    }
}

QList<MarkupWindow*> CaptureService::markupWindows() const {
    QList<MarkupWindow*> open;
    for (const std::shared_ptr<MarkupSession>& session : markupSessions_) {
        if (session->window) {
            open.append(session->window.data());
        }
    }
    return open;
}

bool CaptureService::closeMarkupWindows() {
    // markupWindows() returns a list of its own, so sessions can leave markupSessions_ during the
    // loop as their windows close. Windows closed before a cancelled one stay closed.
    for (MarkupWindow* window : markupWindows()) {
        if (!window->close()) {
            return false;
        }
    }
    return true;
}

bool CaptureService::isMarkingUp(const QUuid& id) const {
    return std::any_of(markupSessions_.cbegin(), markupSessions_.cend(),
                       [&id](const std::shared_ptr<MarkupSession>& session) {
                           // A session for a file opened by name has an empty id, which equals no
                           // capture's id.
                           return session->captureId == id && session->window;
                       });
}

// Copying touches no session: the file, its stamp and the capture's record stay as they were.
void CaptureService::copyMarkup(const QImage& picture) {
    const CapturedImagePointer image = CapturedImage::fromImage(picture);
    if (!image || !outputs_.clipboardService.copyToClipboard(image)) {
        qWarning("Clipwren: the marked-up picture could not be copied");
        platform_.notifications.notify({QStringLiteral("Picture not copied"),
                                        QStringLiteral("The marked-up picture could not be put "
                                                       "on the clipboard."),
                                        QString(),
                                        {}});
    }
}

// Returns true only once the file is written. The order matters: the capture and the clipboard are
// updated after the write, so a failed or cancelled save leaves both alone.
bool CaptureService::saveMarkup(MarkupSession& session, const QImage& picture) {
    if (!session.path) {
        return saveMarkupAs(session, picture);
    }
    const QString& path = *session.path;
    // Another program (or a Save As over it) may have changed the file since
    // it was opened: it is only replaced when the user says so.
    if (platform_.fileManager.stamp(path) != session.stamp) {
        // A file that was there at opening and has since been removed also differs in its stamp
        // and leads here. Button 0 is Save As and button 1 overwrites; Cancel or no answer writes
        // nothing.
        const std::optional<int> answer = platform_.dialogs.runQuestion(
            {QStringLiteral("“%1” changed on disk").arg(QFileInfo(path).fileName()),
             QStringLiteral("It was changed, replaced or removed since it was opened for "
                            "markup. Saving over it loses those changes."),
             {QStringLiteral("Save As…"), QStringLiteral("Save Over It"),
              QStringLiteral("Cancel")}});
        if (answer == 0) {
            return saveMarkupAs(session, picture);
        }
        if (answer != 1) {
            return false;
        }
    }
    const CapturedImagePointer png = CapturedImage::fromImage(picture);
    // Only the file is encoded in the session's format; the capture and the clipboard get the
    // image made above, even when the file is a JPEG.
    const std::optional<QByteArray> bytes =
        png ? SaveService::imageData(*png, session.format, picture) : std::nullopt;
    if (!bytes) {
        reportMarkupNotSaved(session.name, QStringLiteral("the picture could not be encoded"));
        return false;
    }
    if (!platform_.fileManager.writeReplacing(path, *bytes)) {
        reportMarkupNotSaved(session.name, platform_.fileManager.errorString());
        return false;
    }
    // Without a fresh stamp the next Save would take this write for another program's change and
    // ask about it.
    session.stamp = platform_.fileManager.stamp(path);
    if (session.captureId) {
        adoptEditedPicture(*session.captureId, png);
    }
    outputs_.clipboardService.copyToClipboard(png);
    return true;
}

bool CaptureService::saveMarkupAs(MarkupSession& session, const QImage& picture) {
    const CapturedImagePointer png = CapturedImage::fromImage(picture);
    if (!png) {
        reportMarkupNotSaved(session.name, QStringLiteral("the picture could not be encoded"));
        return false;
    }
    // The name may carry an extension, as it does for a file opened by name or after an earlier
    // Save As, so a known one is removed before it is passed on.
    const std::optional<QUrl> location =
        outputs_.saveService.saveAs(png, SaveService::deletingKnownImageExtension(session.name));
    if (!location) {
        // No location and no failure means there is nothing to report, so the method returns
        // quietly.
        if (const auto failure = outputs_.saveService.lastFailure()) {
            reportMarkupNotSaved(session.name, failure->reason);
        }
        return false;
    }
    // Later saves go to the new file; the capture keeps its own.
    session.path = location->toLocalFile();
    // The chosen name decides the format of later saves: after a Save As to “plan.jpg”, Save
    // writes JPEG.
    session.format = formatOfFileName(*session.path);
    session.stamp = platform_.fileManager.stamp(*session.path);
    session.name = QFileInfo(*session.path).fileName();
    return true;
}

void CaptureService::adoptEditedPicture(const QUuid& id, const CapturedImagePointer& image) {
    outputs_.recentCapturesManager.replaceImage(id, image);
    // The current result is a record separate from the recent list's entry, so it needs the new
    // image as well.
    if (currentResult_ && currentResult_->id() == id) {
        currentResult_->setImage(image);
    }
    // The recent list takes the new picture from the main queue: its bytes go
    // to disk as a fresh capture's do, whichever record is found first.
    if (std::optional<CaptureResult> capture = findCapture(id)) {
        capture->setImage(image);
        keepBytesOnDisk(*capture);
    }
}

// The reason is placed before a full stop, so it should be a phrase without one of its own. Both
// values go into one arg() call, which keeps a “%2” inside a file name from being replaced.
void CaptureService::reportMarkupNotSaved(const QString& name, const QString& reason) {
    qWarning("Clipwren: the marks on “%s” were not saved: %s", qUtf8Printable(name),
             qUtf8Printable(reason));
    platform_.notifications.notify(
        {QStringLiteral("Markup not saved"),
         QStringLiteral("The marks on “%1” were not saved: %2.").arg(name, reason),
         QString(),
         {}});
}
