#pragma once

#include <QString>
#include <QStringList>

class TestHome;

// The desktop's default image viewer inside a test home: a desktop entry made
// the default for PNG files (what xdg-open looks up outside a desktop
// environment) whose program only records each file it is given and keeps a
// copy of it as it was at that moment, since the app may remove it later.
class TestImageViewer {
public:
    explicit TestImageViewer(const TestHome& home);

    bool isInstalled() const { return installed_; }
    // The files the viewer was asked to show, in order.
    QStringList openedFiles() const;
    // The copy kept of the index-th file (0 based), as it was when it was opened.
    QString copyOf(int index) const;

private:
    bool install(const TestHome& home);

    QString logPath_;
    QString copyDirectory_;
    bool installed_ = false;
};
