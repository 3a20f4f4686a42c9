#include "services/SaveService.h"

SaveService::SaveService(SettingsStore& settingsStore, FileManager& fileManager, Dialogs& dialogs)
    : settingsStore_(settingsStore), fileManager_(fileManager), dialogs_(dialogs) {}

std::optional<QUrl> SaveService::save(const CapturedImagePointer&, const std::optional<QString>&) {
    return std::nullopt;
}
std::optional<QUrl> SaveService::saveAs(const CapturedImagePointer&,
                                        const std::optional<QString>&) {
    return std::nullopt;
}
std::optional<QUrl> SaveService::rename(const QUrl&, const QString&) {
    return std::nullopt;
}
bool SaveService::deleteFile(const QUrl&) {
    return false;
}
QString SaveService::sanitizedFilename(const QString& name) {
    return name;
}
QString SaveService::deletingKnownImageExtension(const QString& name) {
    return name;
}
std::optional<QString> SaveService::destinationFolder() {
    return std::nullopt;
}
std::optional<QByteArray> SaveService::imageData(const CapturedImage&, ImageFormat) {
    return std::nullopt;
}
