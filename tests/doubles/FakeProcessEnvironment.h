#pragma once

#include <QSet>

#include "platform/ProcessEnvironment.h"

class FakeProcessEnvironment : public ProcessEnvironment {
public:
    bool contains(const QString& name) const override { return variables.contains(name); }

    QSet<QString> variables;
};
