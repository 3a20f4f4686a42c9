#pragma once

#include <QtCore/qtestsupport_core.h>

#include <QFile>
#include <QProcess>
#include <QString>

// A dbus-daemon of the test's own, listening in a folder of the test, so that
// D-Bus code talks to it and never to the user's session bus. Its only
// activatable services are those written into the service folder it is given.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    ~PrivateSessionBus() { stop(); }

    // The bus address, or empty when the daemon did not start (see error()).
    QString start(const QString& folder, const QString& serviceFolder = {}) {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            error_ = QStringLiteral("cannot write ") + config;
            return {};
        }
        const QString services =
            serviceFolder.isEmpty()
                ? QString()
                : QStringLiteral("  <servicedir>%1</servicedir>\n").arg(serviceFolder);
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
%2  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                       .arg(folder, services)
                       .toUtf8());
        file.close();

        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(waitLimitMs)) {
            error_ = QStringLiteral("dbus-daemon is not installed");
            return {};
        }
        if (!QTest::qWaitFor([this] { return daemon_.canReadLine(); }, waitLimitMs)) {
            error_ = QStringLiteral("dbus-daemon printed no address: ") +
                     QString::fromLocal8Bit(daemon_.readAllStandardError());
            return {};
        }
        return QString::fromUtf8(daemon_.readLine().trimmed());
    }

    const QString& error() const { return error_; }

    // True once no daemon runs any more.
    bool stop() {
        if (daemon_.state() == QProcess::NotRunning) {
            return true;
        }
        daemon_.kill();
        return daemon_.waitForFinished(waitLimitMs);
    }

private:
    static constexpr int waitLimitMs = 20000;
    QProcess daemon_;
    QString error_;
};
