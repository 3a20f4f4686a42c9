#pragma once

#include <QList>
#include <QSize>

#include "platform/TextRecognizer.h"

// Answers every picture with `answer`, and keeps the size of each picture it
// was given, so tests see what was read.
class FakeTextRecognizer : public TextRecognizer {
public:
    Recognition recognize(const QImage& picture) const override {
        picturesRead.append(picture.size());
        return answer;
    }

    Recognition answer{Recognition::Outcome::text, QStringLiteral("Hello from the capture"), {}};
    mutable QList<QSize> picturesRead;
};
