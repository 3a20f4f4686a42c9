/*
 * Collects figures by name and takes medians on a sorted copy, so the stored order stays as
 * measured.
 */
#include "BenchmarkSamples.h"

#include <algorithm>

void BenchmarkSamples::add(const QString& name, double value) {
    samples_[name].append(value);
}

double BenchmarkSamples::median(const QString& name) const {
    QList<double> values = samples_.value(name);
    // A name without figures gives 0, not an error.
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 == 1 ? values.at(middle)
                                  : (values.at(middle - 1) + values.at(middle)) / 2;
}
