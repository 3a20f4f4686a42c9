#pragma once

#include <QList>
#include <QString>
#include <functional>

// Desktop notifications: a short message shown by the desktop outside our
// windows, for news the user must not miss (a screenshot that was not saved).
class Notifications {
public:
    struct Action {
        QString label;
        std::function<void()> run;
    };
    struct Notice {
        QString summary;
        QString body;
        // The first action offered with the notice, and what it runs when the
        // user picks it (or clicks the notice itself).
        QString actionLabel;
        std::function<void()> onAction;
        // Further actions, offered after the first.
        QList<Action> moreActions = {};
    };

    virtual ~Notifications() = default;

    // Hands the notice to the desktop and returns at once; nothing is shown
    // when no notification server runs.
    virtual void notify(const Notice& notice) = 0;
};
