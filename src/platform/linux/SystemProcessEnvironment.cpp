#include "platform/linux/SystemProcessEnvironment.h"

#include <QtGlobal>

bool SystemProcessEnvironment::contains(const QString& name) const {
    // IsSet, not IsEmpty: a variable that is present with an empty value counts.
    return qEnvironmentVariableIsSet(name.toLocal8Bit().constData());
}
