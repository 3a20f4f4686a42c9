#include "services/RecentCapturesManager.h"

RecentCapturesManager::RecentCapturesManager(Scheduler& scheduler, Workspace& workspace,
                                             QObject* parent)
    : QObject(parent), scheduler_(scheduler), workspace_(workspace) {}

void RecentCapturesManager::add(const CaptureResult&) {}
void RecentCapturesManager::remove(const QUuid&) {}
void RecentCapturesManager::updateSavedURL(const QUuid&, const std::optional<QUrl>&) {}
void RecentCapturesManager::updateMetadata(const QUuid&, const std::optional<QUrl>&,
                                           const std::optional<QString>&) {}
void RecentCapturesManager::revealInFinder(const CaptureResult&) const {}
