/*
 * Stands in for the application's windows and its active state. Windows made through add() write
 * their changes to the log of the object that made them, so a test can check the order of actions
 * across windows and activation.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/ApplicationWindows.h"

// A window that records what was done to it, in one log shared by all windows.
class FakeApplicationWindow : public ApplicationWindow {
public:
    FakeApplicationWindow(QString name, int level, bool visible, QStringList& log)
        : name(std::move(name)), currentLevel(level), visible(visible), log(log) {}

    bool isVisible() const override { return visible; }
    int level() const override { return currentLevel; }
    // Setting level 3 on a window named "main" logs "main level 3"; setting the level it already
    // has is logged as well.
    void setLevel(int level) override {
        currentLevel = level;
        log.append(QStringLiteral("%1 level %2").arg(name).arg(level));
    }
    void orderBack() override { log.append(name + QStringLiteral(" back")); }

    QString name;
    int currentLevel;
    bool visible;
    // Refers to the log of the owning FakeApplicationWindows, which must outlive any use of the
    // window that logs, even if a test still holds the shared pointer.
    QStringList& log;
};

class FakeApplicationWindows : public ApplicationWindows {
public:
    std::shared_ptr<FakeApplicationWindow> add(const QString& name, int level,
                                               bool visible = true) {
        auto window = std::make_shared<FakeApplicationWindow>(name, level, visible, log);
        list.append(window);
        return window;
    }

    // Copies element by element because a list of pointers to the fake type does not convert to a
    // list of pointers to the base type.
    QList<std::shared_ptr<ApplicationWindow>> windows() const override {
        QList<std::shared_ptr<ApplicationWindow>> result;
        for (const auto& window : list) {
            result.append(window);
        }
        return result;
    }
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps() override {
        active = true;
        log.append(QStringLiteral("activate"));
    }

    QList<std::shared_ptr<FakeApplicationWindow>> list;
    bool active = false;
    QStringList log;
};
