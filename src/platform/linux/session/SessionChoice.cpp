/*
 * Settles the session before the backends: the environment proposes one, the bus may correct it,
 * and choose() works from what remains.
 */
#include "platform/linux/session/SessionChoice.h"

SessionChoice SessionChoice::make(const QProcessEnvironment& environment,
                                  const SessionBackends::ProgramExists& programExists,
                                  const Probe& probe) {
    SessionChoice choice;
    choice.session = DesktopSession::detect(environment, &choice.ignoredOverride);
    // An unknown override word does not count as an override, so the bus may still correct the
    // detected session.
    const bool overridden =
        choice.ignoredOverride.isEmpty() &&
        !environment.value(QLatin1String(DesktopSession::overrideVariable)).trimmed().isEmpty();
    const bool askTheBus =
        choice.session.isWayland() && choice.session.kind != DesktopSession::Kind::wlroots;
    if (askTheBus && probe) {
        choice.services = probe();
        if (!overridden) {
            choice.session = choice.session.confirmedBy(choice.services);
        }
    }
    choice.backends =
        SessionBackends::choose(choice.session, environment, programExists, choice.services);
    return choice;
}
