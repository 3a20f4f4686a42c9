#pragma once

#include <QtCore/qtestsupport_core.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>

#include "FakeHyprlandServer.h"

// One binding of the user's config as j/binds lists it.
inline QJsonObject userBinding(int modmask, const QString& key, const QString& submap = {}) {
    return QJsonObject{
        {"locked", false},        {"mouse", false},       {"release", false}, {"repeat", false},
        {"non_consuming", false}, {"modmask", modmask},   {"submap", submap}, {"key", key},
        {"keycode", 0},           {"dispatcher", "exec"}, {"arg", "grim"}};
}

// A Hyprland with the bindings of a config; it records the keywords it is given.
class FakeHyprland {
    using Answer = FakeHyprlandServer::Answer;

public:
    explicit FakeHyprland(QJsonArray binds = {userBinding(64, "Return")})
        : binds_(std::move(binds)),
          server_([this](const QByteArray& request) { return answer(request); }) {}

    QString path() const { return server_.requestSocketPath(); }
    // The keyword requests, without the "/keyword " they start with.
    QStringList keywords() const {
        QStringList keywords;
        for (const QByteArray& request : server_.requests()) {
            if (request.startsWith("/keyword ")) {
                keywords << QString::fromUtf8(request.mid(9));
            }
        }
        return keywords;
    }
    qsizetype bindListReads() const { return server_.requests().count("j/binds"); }
    void refuseKeywords() { keywordsSucceed_ = false; }
    // An older Hyprland, which knows no `event` dispatcher.
    void refuseEventDispatcher() { eventDispatcher_ = false; }
    // The user edits the config and Hyprland reads it again.
    void reload(const QJsonArray& binds) {
        {
            const std::lock_guard lock(mutex_);
            binds_ = binds;
        }
        server_.sendEvents({"configreloaded>>\n"});
    }
    void press(const QString& eventData) {
        server_.sendEvents({"activewindow>>foot,~\n", "custom>>" + eventData.toUtf8() + "\n"});
    }
    bool waitForEventClient() const {
        return QTest::qWaitFor([&] { return server_.eventClientCount() > 0; }, 10000);
    }

private:
    std::optional<Answer> answer(const QByteArray& request) {
        if (request == "j/binds") {
            const std::lock_guard lock(mutex_);
            return Answer{QJsonDocument(binds_).toJson()};
        }
        if (!request.startsWith("/keyword ")) {
            return Answer{"unknown request"};
        }
        if (!keywordsSucceed_ || (!eventDispatcher_ && request.contains(",event,"))) {
            return Answer{"Invalid dispatcher"};
        }
        return Answer{"ok"};
    }

    mutable std::mutex mutex_;
    QJsonArray binds_;
    std::atomic<bool> keywordsSucceed_{true};
    std::atomic<bool> eventDispatcher_{true};
    FakeHyprlandServer server_;
};
