#include "platform/linux/CanberraSystemSounds.h"

#include <canberra.h>

#include <QThreadPool>
#include <QtDebug>
#include <memory>
#include <vector>

namespace {

// One libcanberra context, opened on the first sound. Used by one thread at a
// time (the worker's), and closed with the last player that holds it.
class CanberraContext {
public:
    CanberraContext() = default;
    CanberraContext(const CanberraContext&) = delete;
    CanberraContext& operator=(const CanberraContext&) = delete;
    ~CanberraContext() {
        if (context_ != nullptr) {
            ca_context_destroy(context_);
        }
    }

    void play(const QByteArray& eventId) {
        if (context_ == nullptr && !failed_) {
            open();
        }
        if (context_ != nullptr) {
            // Plays asynchronously; a missing sound or device just fails.
            ca_context_play(context_, 0, CA_PROP_EVENT_ID, eventId.constData(),
                            CA_PROP_EVENT_DESCRIPTION, "Screenshot taken", nullptr);
        }
    }

private:
    void open() {
        ca_context* context = nullptr;
        if (ca_context_create(&context) == CA_SUCCESS &&
            ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Clipwren",
                                    CA_PROP_APPLICATION_ID, CLIPWREN_APP_ID,
                                    nullptr) == CA_SUCCESS &&
            ca_context_open(context) == CA_SUCCESS) {
            context_ = context;
            return;
        }
        if (context != nullptr) {
            ca_context_destroy(context);
        }
        failed_ = true;
    }

    ca_context* context_ = nullptr;
    bool failed_ = false;
};

// Workers left with a request stuck in them. They stay referenced here until
// the process ends: deleting one would wait for that request, and a leak
// check must not take them for memory nobody knows of.
std::vector<QThreadPool*>& abandonedWorkers() {
    static auto* workers = new std::vector<QThreadPool*>;
    return *workers;
}

}  // namespace

CanberraSystemSounds::CanberraSystemSounds(Player player, std::chrono::milliseconds shutdownWait)
    : player_(std::move(player)), shutdownWait_(shutdownWait), worker_(new QThreadPool) {
    if (!player_) {
        player_ = [context = std::make_shared<CanberraContext>()](const QByteArray& eventId) {
            context->play(eventId);
        };
    }
    worker_->setMaxThreadCount(1);
    worker_->setExpiryTimeout(-1);
}

CanberraSystemSounds::~CanberraSystemSounds() {
    if (worker_->waitForDone(int(shutdownWait_.count()))) {
        delete worker_;
        return;
    }
    // A sound server that never answers must not keep us from quitting. The
    // request in hand keeps what it uses (its copy of the player) and ends
    // with the process, or finishes and lets its thread go; the rest are dropped.
    qWarning("Clipwren: the sound server did not answer; quitting without waiting for it");
    worker_->clear();
    worker_->setExpiryTimeout(0);
    abandonedWorkers().push_back(worker_);
}

QString CanberraSystemSounds::eventId(const QString& name) {
    if (name == QLatin1String("Tink")) {
        return QStringLiteral("screen-capture");
    }
    return {};
}

void CanberraSystemSounds::play(const QString& name) {
    const QByteArray id = eventId(name).toUtf8();
    if (id.isEmpty()) {
        return;
    }
    worker_->start([player = player_, id] { player(id); });
}
