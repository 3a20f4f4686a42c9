#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

#include "models/CapturedImage.h"
#include "models/ImageFormat.h"

class Dialogs;
class FileManager;
class SettingsStore;

// Everything done with capture files: writes each capture into the save folder
// under a clean, collision-free name from the user's pattern (never replacing
// a file), saves a copy where the user chooses, renames and moves to the
// trash. It keeps why the last save wrote nothing, for the caller to tell.
class SaveService {
public:
    // Why a save or Save As wrote nothing: the folder it meant to write into
    // (empty when there was none) and the reason, in words.
    struct Failure {
        QString folder;
        QString reason;
    };

    static constexpr int jpegQuality = 92;
    static inline const QString defaultFolderName = QStringLiteral("Clipwren");
    static inline const QString fallbackFilename = QStringLiteral("Clipwren");

    SaveService(SettingsStore& settingsStore, FileManager& fileManager, Dialogs& dialogs);

    // Writes into the destination folder under `filename` (or a name from the
    // pattern) made unique; the new file, or nothing when nothing was written.
    // A caller that has just decoded the image passes the bitmap along, so an
    // encoding that needs it does not decode it again.
    std::optional<QUrl> save(const CapturedImagePointer& image,
                             const std::optional<QString>& filename = std::nullopt,
                             const QImage& decoded = QImage());
    // Asks where to write a copy; the file written, or nothing.
    std::optional<QUrl> saveAs(const CapturedImagePointer& image,
                               const std::optional<QString>& suggestedName);
    // Gives the file a new name in its folder, keeping its extension and never
    // replacing another file; the new location, or nothing (file unchanged).
    std::optional<QUrl> rename(const QUrl& at, const QString& to);
    // Moves the file to the trash; true when it went there. A file no trash
    // can take stays where it is.
    bool deleteFile(const QUrl& at);
    // Why the last save or Save As failed; nothing when it wrote its file or
    // the user cancelled.
    const std::optional<Failure>& lastFailure() const { return lastFailure_; }

    // Every character a file name may not hold becomes "-"; white space is
    // trimmed; an empty result becomes the fallback name.
    static QString sanitizedFilename(const QString& name);
    // "a/b.PNG" gives "b"; a name without a png, jpg or jpeg extension is
    // returned unchanged.
    static QString deletingKnownImageExtension(const QString& name);

    // The chosen save folder, else Desktop/Clipwren (made on demand), else the
    // Desktop; nothing when there is no Desktop.
    std::optional<QString> destinationFolder();
    // The image encoded in `format`; the held bytes when they already are.
    // `decoded`, when given, is the image's bitmap.
    static std::optional<QByteArray> imageData(const CapturedImage& image, ImageFormat format,
                                               const QImage& decoded = QImage());

private:
    SettingsStore& settingsStore_;
    FileManager& fileManager_;
    Dialogs& dialogs_;
    std::optional<Failure> lastFailure_;
};
