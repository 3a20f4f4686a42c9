/*
 * Keeps preferences in memory and copies each accepted change to the preferences store, so most
 * getters answer from fields while markup styles are read from the store on every call. The
 * constructor fills the fields through `load`. After that a property setter assigns its field,
 * emits its signal and only then writes, so an observer already reads the new value while the
 * store may still hold the old one. The save folder is stored as bookmark bytes, and the startup
 * choice is also passed on to the login item.
 */
#include "services/SettingsStore.h"

#include <QColor>
#include <QStringList>

#include "models/ScreenArea.h"
#include "platform/Clock.h"
#include "platform/FolderBookmarks.h"
#include "platform/LoginItemService.h"
#include "platform/Preferences.h"

SettingsStore::SettingsStore(Preferences& preferences, FolderBookmarks& folderBookmarks,
                             LoginItemService& loginItems, const Clock& clock, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      folderBookmarks_(folderBookmarks),
      loginItems_(loginItems),
      clock_(clock) {
    load();
}

void SettingsStore::load() {
    // Plain values are read directly, without their change actions: loading
    // must neither rewrite the file nor touch the login item.
    hasCompletedOnboarding_ = preferences_.boolForKey(Keys::hasCompletedOnboarding);
    clipboardOnly_ = preferences_.boolForKey(Keys::clipboardOnly);
    // With nothing stored, notifications and the capture sound start switched on.
    showNotification_ = preferences_.storedBool(Keys::showNotification).value_or(true);
    captureSound_ = preferences_.storedBool(Keys::captureSound).value_or(true);
    launchAtStartup_ = preferences_.boolForKey(Keys::launchAtStartup);
    filenameFormat_ = preferences_.text(Keys::filenameFormat).value_or(defaultFilenameFormat);
    lastCaptureArea_ =
        ScreenArea::fromText(preferences_.text(Keys::lastCaptureArea).value_or(QString()));
    // Missing text and an unrecognised format name both end as PNG.
    imageFormat_ =
        ImageFormats::fromRawValue(preferences_.text(Keys::imageFormat).value_or(QString()))
            .value_or(ImageFormat::png);

    const auto bookmark = preferences_.bytes(Keys::saveFolder);
    if (!bookmark) {
        return;
    }
    const auto resolved = folderBookmarks_.resolve(*bookmark);
    if (!resolved) {
        // The folder is not there now (a drive not plugged in): it stays the
        // save folder, so saves fail and say so instead of going elsewhere,
        // and the stored bytes are kept for when it is back.
        if (const auto recorded = folderBookmarks_.recordedPath(*bookmark)) {
            // Set the field directly: the setter would try to make a new bookmark and, if that
            // failed, remove the stored bytes.
            saveFolderURL_ = QUrl::fromLocalFile(*recorded);
        }
        return;
    }
    // The resolved path may differ from the one first chosen. Going through the setter stores a
    // bookmark for where the folder is now.
    setSaveFolderURL(QUrl::fromLocalFile(resolved->folderPath));
    if (resolved->stale) {
        if (const auto fresh = folderBookmarks_.makeBookmark(resolved->folderPath)) {
            preferences_.setBytes(Keys::saveFolder, *fresh);
        }
    }
}

void SettingsStore::setHasCompletedOnboarding(bool value) {
    assignBoolean(hasCompletedOnboarding_, value, &SettingsStore::hasCompletedOnboardingChanged,
                  Keys::hasCompletedOnboarding);
}

void SettingsStore::setSaveFolderURL(const QUrl& url) {
    saveFolderURL_ = url;
    emit saveFolderURLChanged();
    if (url.isEmpty()) {
        preferences_.remove(Keys::saveFolder);
        return;
    }
    if (const auto bookmark = folderBookmarks_.makeBookmark(url.toLocalFile())) {
        preferences_.setBytes(Keys::saveFolder, *bookmark);
    } else {
        // Without a bookmark the folder holds for this run only. Removing the entry keeps an
        // earlier folder from coming back at the next start.
        preferences_.remove(Keys::saveFolder);
    }
}

void SettingsStore::setClipboardOnly(bool value) {
    assignBoolean(clipboardOnly_, value, &SettingsStore::clipboardOnlyChanged, Keys::clipboardOnly);
}

void SettingsStore::setImageFormat(ImageFormat format) {
    imageFormat_ = format;
    emit imageFormatChanged();
    preferences_.setText(Keys::imageFormat, ImageFormats::rawValue(format));
}

void SettingsStore::setFilenameFormat(const QString& pattern) {
    filenameFormat_ = pattern;
    emit filenameFormatChanged();
    preferences_.setText(Keys::filenameFormat, pattern);
}

void SettingsStore::setLaunchAtStartup(bool value) {
    assignBoolean(launchAtStartup_, value, &SettingsStore::launchAtStartupChanged,
                  Keys::launchAtStartup);
    // Must follow the assignment, because `updateLoginItem` reads the field and not an argument.
    updateLoginItem();
}

// `changed` points to the signal of the property that owns `field`. Equal values are not filtered
// out, so assigning the same value again still emits and writes.
void SettingsStore::assignBoolean(bool& field, bool value, void (SettingsStore::*changed)(),
                                  const QString& key) {
    field = value;
    emit(this->*changed)();
    preferences_.setBool(key, value);
}

void SettingsStore::setShowNotification(bool value) {
    assignBoolean(showNotification_, value, &SettingsStore::showNotificationChanged,
                  Keys::showNotification);
}

void SettingsStore::setCaptureSound(bool value) {
    assignBoolean(captureSound_, value, &SettingsStore::captureSoundChanged, Keys::captureSound);
}

void SettingsStore::updateLoginItem() {
    // Compare with the actual registration, so an item already in the wanted state is left alone.
    const bool registered = loginItems_.status() == LoginItemService::Status::enabled;
    bool succeeded = true;
    if (launchAtStartup_ && !registered) {
        succeeded = loginItems_.registerItem();
    } else if (!launchAtStartup_ && registered) {
        succeeded = loginItems_.unregisterItem();
    }
    if (!succeeded) {
        // Show the choice as off again, without another attempt.
        preferences_.setBool(Keys::launchAtStartup, false);
        // When registering fails, observers get two signals: the first with true, this one with
        // false.
        launchAtStartup_ = false;
        emit launchAtStartupChanged();
    }
}

QString SettingsStore::generateFilename() const {
    // Read the clock once, so date and time belong to the same moment even around midnight.
    const QDateTime now = clock_.now();
    const QString date = now.toString(QStringLiteral("yyyy-MM-dd"));
    // Dots, because `SaveService::sanitizedFilename` turns colons into hyphens: 14:07:09 becomes
    // "14.07.09".
    const QString time = now.toString(QStringLiteral("HH.mm.ss"));
    QString name = filenameFormat_;
    name.replace(QStringLiteral("{date}"), date);
    name.replace(QStringLiteral("{time}"), time);
    return name;
}

void SettingsStore::setLastCaptureArea(const QRect& area) {
    // An empty area, with no width or no height, leaves the last usable one in place.
    if (lastCaptureArea_ == area || area.isEmpty()) {
        return;
    }
    lastCaptureArea_ = area;
    emit lastCaptureAreaChanged();
    preferences_.setText(Keys::lastCaptureArea, ScreenArea::toText(area));
}

namespace {

// The stored names of the stroke sizes, smallest first.
const QStringList& strokeSizeNames() {
    // Positions must match the numeric values of `MarkupStrokeSize`: reading casts an index to the
    // enum and writing indexes with it.
    static const QStringList names = {QStringLiteral("small"), QStringLiteral("medium"),
                                      QStringLiteral("large")};
    return names;
}

}  // namespace

std::optional<MarkupStyle> SettingsStore::markupStyle(MarkupTool tool) const {
    // "#rrggbb size", as written below; anything else counts as never set.
    const QStringList parts =
        preferences_.text(markupStyleKey(tool)).value_or(QString()).split(QLatin1Char(' '));
    // A missing entry splits into one empty part and ends here. "#ff0000 medium" gives two parts,
    // and "medium" is index 1.
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const QColor color = QColor::fromString(parts[0]);
    const qsizetype size = strokeSizeNames().indexOf(parts[1]);
    // `QColor` also accepts names such as "red", so the leading "#" is checked separately. An
    // unknown size name has index -1.
    if (!color.isValid() || !parts[0].startsWith(QLatin1Char('#')) || size < 0) {
        return std::nullopt;
    }
    return MarkupStyle{color, static_cast<MarkupStrokeSize>(size)};
}

void SettingsStore::setMarkupStyle(MarkupTool tool, const MarkupStyle& style) {
    // Opaque colours take six digits. Others put alpha first, so half-transparent red is
    // "#80ff0000", which `QColor::fromString` reads back.
    const QString color =
        style.color.name(style.color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    preferences_.setText(markupStyleKey(tool), color + QLatin1Char(' ') +
                                                   strokeSizeNames()[static_cast<int>(style.size)]);
}

QString SettingsStore::markupStyleKey(MarkupTool tool) {
    return QStringLiteral("markupStyle.") + markupToolSettingsName(tool);
}
