#pragma once

#include <QImage>
#include <QString>

// Reads the text in a picture (optical character recognition). Recognition
// takes a while on a large picture: callers run it off the main thread.
class TextRecognizer {
public:
    struct Recognition {
        enum class Outcome {
            // `text` holds what was read.
            text,
            // The picture holds nothing that reads as text.
            noText,
            // Nothing could be read at all: no language data, or the picture
            // does not decode. `problem` says why, for the user.
            failed,
        };
        Outcome outcome = Outcome::noText;
        QString text;
        QString problem;
    };

    virtual ~TextRecognizer() = default;

    // The text in `picture`, in reading order with its line breaks. Blocks;
    // safe to call from any thread, also from several at once.
    virtual Recognition recognize(const QImage& picture) const = 0;
};
