#pragma once

#include <QString>

// The process environment, read-only.
class ProcessEnvironment {
public:
    // Present while the program runs under an automated test harness: startup
    // then ends before onboarding, and captures show no toolbar or preview.
    static inline const QString testConfigurationVariable =
        QStringLiteral("XCTestConfigurationFilePath");

    virtual ~ProcessEnvironment() = default;

    bool isUnderTestHarness() const { return contains(testConfigurationVariable); }

    // True when the variable is present, also with an empty value.
    virtual bool contains(const QString& name) const = 0;
};
