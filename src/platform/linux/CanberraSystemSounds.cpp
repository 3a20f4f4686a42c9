#include "platform/linux/CanberraSystemSounds.h"

#include <canberra.h>

namespace {

// How long quitting waits for a sound request still being handed over.
constexpr int shutdownWaitMs = 1000;

}  // namespace

CanberraSystemSounds::CanberraSystemSounds() {
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

CanberraSystemSounds::~CanberraSystemSounds() {
    // A context still in use by a hung request is left to the process exit.
    if (worker_.waitForDone(shutdownWaitMs) && context_ != nullptr) {
        ca_context_destroy(context_);
    }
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
    worker_.start([this, id] {
        if (context_ == nullptr && !contextFailed_) {
            ca_context* context = nullptr;
            if (ca_context_create(&context) == CA_SUCCESS &&
                ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Clipwren",
                                        CA_PROP_APPLICATION_ID, "clipwren",
                                        nullptr) == CA_SUCCESS &&
                ca_context_open(context) == CA_SUCCESS) {
                context_ = context;
            } else {
                if (context != nullptr) {
                    ca_context_destroy(context);
                }
                contextFailed_ = true;
            }
        }
        if (context_ != nullptr) {
            // Plays asynchronously; a missing sound or device just fails.
            ca_context_play(context_, 0, CA_PROP_EVENT_ID, id.constData(),
                            CA_PROP_EVENT_DESCRIPTION, "Screenshot taken", nullptr);
        }
    });
}
