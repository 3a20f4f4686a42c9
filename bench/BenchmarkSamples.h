#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One figure per measured iteration (a time, a ratio, a count), by name, so
// the summary after the run can compare benchmarks with each other.
class BenchmarkSamples {
public:
    void add(const QString& name, double value);
    bool contains(const QString& name) const { return samples_.contains(name); }
    // The median iteration: robust against a busy machine's occasional outlier.
    double median(const QString& name) const;

private:
    QMap<QString, QList<double>> samples_;
};
