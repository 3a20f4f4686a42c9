#include "services/SaveService.h"

#include <QDir>
#include <QImage>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <QtDebug>

#include "models/ImageEncoding.h"
#include "platform/Dialogs.h"
#include "platform/FileManager.h"
#include "services/SettingsStore.h"

namespace {

const QStringList knownImageExtensions{QStringLiteral("png"), QStringLiteral("jpg"),
                                       QStringLiteral("jpeg")};

bool isForbiddenInFilename(char32_t character) {
    switch (character) {
        case U'/':
        case U'\\':
        case U':':
        case U'?':
        case U'%':
        case U'*':
        case U'|':
        case U'"':
        case U'<':
        case U'>':
        case U'\u0085':
        case U'\u2028':
        case U'\u2029':
            return true;
        default:
            break;
    }
    if (character >= U'\u000A' && character <= U'\u000D') {
        return true;
    }
    const QChar::Category category = QChar::category(character);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString mimeTypeFor(ImageFormat format) {
    return format == ImageFormat::jpg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
}

// The text after the last dot of a file name; a leading dot marks a hidden
// file and does not start an extension.
QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

QString withoutTrailingSpace(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    text.truncate(end);
    return text;
}

// The longest start of `text` that ends at a character boundary (never inside
// a grapheme cluster) and takes at most `budget` bytes in UTF-8.
QString leadingCharactersWithin(const QString& text, qsizetype budget) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0;
         next = boundaries.toNextBoundary()) {
        bytes += QStringView(text).sliced(kept, next - kept).toUtf8().size();
        if (bytes > budget) {
            break;
        }
        kept = next;
    }
    return text.left(kept);
}

// Names one file in a folder: base, an optional " N" counter, the extension.
// A name too long for the file system loses characters at the end of the
// base, so the counter and the extension always survive.
class CandidateNames {
public:
    CandidateNames(QString folder, QString base, QString extension, int maximumNameLength)
        : folder_(std::move(folder)),
          base_(std::move(base)),
          extension_(std::move(extension)),
          maximumNameLength_(maximumNameLength) {}

    QString fileName(int counter) const {
        QString suffix;
        if (counter > 1) {
            suffix = QLatin1Char(' ') + QString::number(counter);
        }
        if (!extension_.isEmpty()) {
            suffix += QLatin1Char('.') + extension_;
        }
        QString base = base_;
        const qsizetype budget = maximumNameLength_ - suffix.toUtf8().size();
        if (base.toUtf8().size() > budget) {
            base = withoutTrailingSpace(leadingCharactersWithin(base, budget));
            if (base.isEmpty()) {
                base = SaveService::fallbackFilename;
            }
        }
        return base + suffix;
    }

    QString path(int counter) const { return folder_ + QLatin1Char('/') + fileName(counter); }

private:
    QString folder_;
    QString base_;
    QString extension_;
    int maximumNameLength_;
};

struct Candidate {
    QString path;
    int counter = 1;
};

// The first free name from `firstCounter` on (1 is the name without a
// counter). A file may keep its own name: the search stops at `ownPath`.
Candidate uniqueCandidate(const FileManager& fileManager, const CandidateNames& names,
                          int firstCounter, const std::optional<QString>& ownPath) {
    Candidate candidate{names.path(firstCounter), firstCounter};
    const auto taken = [&](const Candidate& c) {
        // "." and ".." name the folder itself and its parent, never a new file.
        const QString name = names.fileName(c.counter);
        return name == QLatin1String(".") || name == QLatin1String("..") ||
               fileManager.exists(c.path);
    };
    while (taken(candidate)) {
        if (ownPath && candidate.path == *ownPath) {
            break;
        }
        ++candidate.counter;
        candidate.path = names.path(candidate.counter);
    }
    return candidate;
}

QString parentFolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString unencodableReason(ImageFormat format) {
    return format == ImageFormat::jpg ? QStringLiteral("the picture could not be encoded as JPEG")
                                      : QStringLiteral("the picture could not be encoded as PNG");
}

QString writeFailureReason(const FileManager& fileManager) {
    const QString reason = fileManager.errorString();
    return reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
}

}  // namespace

SaveService::SaveService(SettingsStore& settingsStore, FileManager& fileManager, Dialogs& dialogs)
    : settingsStore_(settingsStore), fileManager_(fileManager), dialogs_(dialogs) {}

std::optional<QUrl> SaveService::save(const CapturedImagePointer& image,
                                      const std::optional<QString>& filename,
                                      const QImage& decoded) {
    lastFailure_.reset();
    const auto folder = destinationFolder();
    if (!folder) {
        lastFailure_ =
            Failure{QString(), QStringLiteral("there is no Desktop folder to save into")};
        return std::nullopt;
    }
    const QString name = filename ? *filename : settingsStore_.generateFilename();
    const ImageFormat format = settingsStore_.imageFormat();
    const CandidateNames names(*folder, sanitizedFilename(name),
                               ImageFormats::fileExtension(format),
                               fileManager_.maximumFileNameLength(*folder));
    Candidate target = uniqueCandidate(fileManager_, names, 1, std::nullopt);

    const auto bytes = image ? imageData(*image, format, decoded) : std::nullopt;
    if (!bytes) {
        lastFailure_ = Failure{*folder, unencodableReason(format)};
        return std::nullopt;
    }
    for (;;) {
        switch (fileManager_.writeNewFile(target.path, *bytes)) {
            case FileManager::Outcome::done:
                return QUrl::fromLocalFile(target.path);
            case FileManager::Outcome::failed:
                lastFailure_ = Failure{*folder, writeFailureReason(fileManager_)};
                return std::nullopt;
            case FileManager::Outcome::nameTaken:
                // Another program took the name after we looked: never replace
                // its file, take the next free counter instead.
                target = uniqueCandidate(fileManager_, names, target.counter + 1, std::nullopt);
                break;
        }
    }
}

std::optional<QUrl> SaveService::saveAs(const CapturedImagePointer& image,
                                        const std::optional<QString>& suggestedName) {
    lastFailure_.reset();
    const ImageFormat format = settingsStore_.imageFormat();
    const QString name = suggestedName ? *suggestedName : settingsStore_.generateFilename();
    const QString base = sanitizedFilename(deletingKnownImageExtension(name));
    const auto chosen = dialogs_.runSavePanel(
        {base + QLatin1Char('.') + ImageFormats::fileExtension(format), mimeTypeFor(format)});
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    const QString folder = parentFolderOf(QDir::cleanPath(*chosen));
    const auto bytes = image ? imageData(*image, format) : std::nullopt;
    if (!bytes) {
        lastFailure_ = Failure{folder, unencodableReason(format)};
        return std::nullopt;
    }
    // The panel already asked the user whether to replace a file at this path.
    if (!fileManager_.writeReplacing(*chosen, *bytes)) {
        lastFailure_ = Failure{folder, writeFailureReason(fileManager_)};
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*chosen);
}

std::optional<QUrl> SaveService::rename(const QUrl& at, const QString& to) {
    if (at.toLocalFile().isEmpty()) {
        return std::nullopt;
    }
    // Clean, so that the candidates built from its folder compare equal to it.
    const QString ownPath = QDir::cleanPath(at.toLocalFile());
    const QString folder = parentFolderOf(ownPath);
    const QString extension = extensionOf(ownPath.section(QLatin1Char('/'), -1));
    const CandidateNames names(folder, sanitizedFilename(deletingKnownImageExtension(to)),
                               extension, fileManager_.maximumFileNameLength(folder));
    Candidate target = uniqueCandidate(fileManager_, names, 1, ownPath);
    for (;;) {
        if (target.path == ownPath) {
            // The file already has this name; moving it onto itself would
            // change nothing.
            return fileManager_.exists(ownPath) ? std::optional<QUrl>(at) : std::nullopt;
        }
        switch (fileManager_.moveWithoutReplacing(ownPath, target.path)) {
            case FileManager::Outcome::done:
                return QUrl::fromLocalFile(target.path);
            case FileManager::Outcome::failed:
                return std::nullopt;
            case FileManager::Outcome::nameTaken:
                target = uniqueCandidate(fileManager_, names, target.counter + 1, ownPath);
                break;
        }
    }
}

bool SaveService::deleteFile(const QUrl& at) {
    // The card's Delete sits next to its other buttons: one slip must not
    // lose a picture for good, so it goes where the user can restore it from.
    const QString path = at.toLocalFile();
    if (path.isEmpty()) {
        return false;
    }
    if (!fileManager_.moveToTrash(path)) {
        qWarning("Clipwren: could not move %s to the trash: %s", qPrintable(path),
                 qPrintable(fileManager_.errorString()));
        return false;
    }
    return true;
}

QString SaveService::sanitizedFilename(const QString& name) {
    QString cleaned;
    cleaned.reserve(name.size());
    // Walk whole characters: a character outside the basic plane is two
    // UTF-16 units but becomes one hyphen. (A lone surrogate, which has no
    // UTF-8 form on disk, arrives here as U+FFFD.)
    for (const char32_t character : QStringView(name).toUcs4()) {
        if (isForbiddenInFilename(character)) {
            cleaned += QLatin1Char('-');
        } else {
            cleaned += QString::fromUcs4(&character, 1);
        }
    }
    cleaned = cleaned.trimmed();
    return cleaned.isEmpty() ? fallbackFilename : cleaned;
}

QString SaveService::deletingKnownImageExtension(const QString& name) {
    QString path = name;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QString lastComponent = path.section(QLatin1Char('/'), -1);
    const QString extension = extensionOf(lastComponent);
    if (!knownImageExtensions.contains(extension.toLower())) {
        return name;
    }
    return lastComponent.left(lastComponent.size() - extension.size() - 1);
}

std::optional<QString> SaveService::destinationFolder() {
    const QUrl chosen = settingsStore_.saveFolderURL();
    if (!chosen.isEmpty()) {
        // The chosen folder is used as it is: if it has gone, the write fails
        // rather than quietly recreating it somewhere the user no longer looks.
        const QString path = chosen.toLocalFile();
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    const auto desktop = fileManager_.desktopDirectory();
    if (!desktop || desktop->isEmpty()) {
        return std::nullopt;
    }
    const QString folder = *desktop + QLatin1Char('/') + defaultFolderName;
    return fileManager_.createDirectory(folder) ? folder : *desktop;
}

std::optional<QByteArray> SaveService::imageData(const CapturedImage& image, ImageFormat format,
                                                 const QImage& decoded) {
    // The capture tool already wrote a valid PNG: writing those bytes is much
    // faster than decoding and encoding again, and gives the same picture.
    if (format == ImageFormat::png && image.encodedFormat() == "png" &&
        !image.encoded().isEmpty()) {
        return image.encoded();
    }
    QImage bitmap = decoded.isNull() ? image.decode() : decoded;
    if (bitmap.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    if (format == ImageFormat::jpg) {
        // JPEG has no alpha channel.
        if (bitmap.hasAlphaChannel()) {
            bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
        }
        bytes = ImageEncoding::encode(bitmap, "jpeg", {.quality = jpegQuality});
    } else {
        bytes = ImageEncoding::encode(bitmap, "png");
    }
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}
