#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <optional>

#include "models/CaptureResult.h"

class Scheduler;
class Workspace;

// The last few captures of this run, newest first, for the tray menu. Every
// change is queued on the main queue and made there in call order, so a
// caller sees the old list until its current work is done.
class RecentCapturesManager : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maxCaptures = 5;

    RecentCapturesManager(Scheduler& scheduler, Workspace& workspace, QObject* parent = nullptr);

    const QList<CaptureResult>& recentCaptures() const { return recentCaptures_; }

    void add(const CaptureResult& result);
    void remove(const QUuid& id);
    void updateSavedURL(const QUuid& id, const std::optional<QUrl>& url);
    // Puts `image`, the entry's picture held another way, in place of the one it has.
    void replaceImage(const QUuid& id, const CapturedImagePointer& image);
    void updateMetadata(const QUuid& id, const std::optional<QUrl>& savedURL,
                        const std::optional<QString>& displayName);
    // Shows the capture's own file in the file manager; nothing without a file.
    void revealInFinder(const CaptureResult& capture) const;

signals:
    void recentCapturesChanged();

private:
    // The first entry with this id, from the front; nothing when none matches.
    CaptureResult* findEntry(const QUuid& id);

    Scheduler& scheduler_;
    Workspace& workspace_;
    QList<CaptureResult> recentCaptures_;
};
