#pragma once

#include <QList>

#include "platform/Notifications.h"

// Keeps every notice, so tests can read its texts and pick its action.
class FakeNotifications : public Notifications {
public:
    void notify(const Notice& notice) override { notices.append(notice); }

    QList<Notice> notices;
};
