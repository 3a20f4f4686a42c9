#include "services/RecentCapturesManager.h"

#include <algorithm>

#include "platform/Scheduler.h"
#include "platform/Workspace.h"

RecentCapturesManager::RecentCapturesManager(Scheduler& scheduler, Workspace& workspace,
                                             QObject* parent)
    : QObject(parent), scheduler_(scheduler), workspace_(workspace) {}

// Each mutation only queues its task, with its own copies of the arguments, so
// callers see the change once their current main-thread work is done and
// changes land in call order.

void RecentCapturesManager::add(const CaptureResult& result) {
    scheduler_.post(this, [this, result] {
        recentCaptures_.prepend(result);
        emit recentCapturesChanged();
        // One insertion per add, so one drop keeps the list at its limit.
        if (recentCaptures_.size() > maxCaptures) {
            recentCaptures_.removeLast();
            emit recentCapturesChanged();
        }
    });
}

void RecentCapturesManager::remove(const QUuid& id) {
    scheduler_.post(this, [this, id] {
        recentCaptures_.removeIf([&id](const CaptureResult& entry) { return entry.id() == id; });
        // Observers hear of it even when nothing matched.
        emit recentCapturesChanged();
    });
}

void RecentCapturesManager::updateSavedURL(const QUuid& id, const std::optional<QUrl>& url) {
    scheduler_.post(this, [this, id, url] {
        CaptureResult* entry = findEntry(id);
        if (entry == nullptr) {
            return;
        }
        entry->setSavedURL(url);
        emit recentCapturesChanged();
    });
}

void RecentCapturesManager::replaceImage(const QUuid& id, const CapturedImagePointer& image) {
    scheduler_.post(this, [this, id, image] {
        CaptureResult* entry = findEntry(id);
        if (entry == nullptr || !image) {
            return;
        }
        entry->setImage(image);
        // Observers let go of their copies holding the old one.
        emit recentCapturesChanged();
    });
}

void RecentCapturesManager::updateMetadata(const QUuid& id, const std::optional<QUrl>& savedURL,
                                           const std::optional<QString>& displayName) {
    scheduler_.post(this, [this, id, savedURL, displayName] {
        CaptureResult* entry = findEntry(id);
        if (entry == nullptr) {
            return;
        }
        entry->setSavedURL(savedURL);
        emit recentCapturesChanged();
        if (displayName) {
            // Look again rather than keep the pointer: an observer of the first
            // change may have copied the list, and the lookup detaches from it.
            entry = findEntry(id);
            if (entry != nullptr) {
                entry->setDisplayName(*displayName);
                emit recentCapturesChanged();
            }
        }
    });
}

void RecentCapturesManager::revealInFinder(const CaptureResult& capture) const {
    const std::optional<QUrl>& url = capture.savedURL();
    if (!url || !url->isLocalFile()) {
        return;
    }
    workspace_.activateFileViewerSelecting(url->toLocalFile());
}

CaptureResult* RecentCapturesManager::findEntry(const QUuid& id) {
    const auto found = std::find_if(recentCaptures_.begin(), recentCaptures_.end(),
                                    [&id](const CaptureResult& entry) { return entry.id() == id; });
    return found == recentCaptures_.end() ? nullptr : &*found;
}
