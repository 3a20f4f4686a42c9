#include "platform/linux/sway/SwayBindingConflicts.h"

#include <QList>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/linux/sway/SwayKeyCombination.h"

namespace {

using KeyCombination = GlobalHotKeys::KeyCombination;

// Variables as sway keeps them: the name with its '$', longest names tried
// first, so that $mod does not eat the start of $mode.
class Variables {
public:
    void set(const QString& name, const QString& value) {
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        if (found != entries_.end()) {
            found->second = value;
        } else {
            entries_.append({name, value});
            std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
                return a.first.size() > b.first.size();
            });
        }
    }

    QString expand(const QString& text) const {
        QString result;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'\\' && i + 1 < text.size() && text.at(i + 1) == u'$') {
                result += u'$';
                ++i;
                continue;
            }
            if (text.at(i) == u'$') {
                const auto found =
                    std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
                        return QStringView(text).mid(i).startsWith(entry.first);
                    });
                if (found != entries_.end()) {
                    result += found->second;
                    i += found->first.size() - 1;
                    continue;
                }
            }
            result += text.at(i);
        }
        return result;
    }

private:
    QList<std::pair<QString, QString>> entries_;
};

// Ends a statement that continues on the next line with a backslash.
bool continues(const QString& line) {
    return line.endsWith(u'\\');
}

// The combination of a bindsym or unbindsym's arguments, after its flags.
std::optional<KeyCombination> combinationOf(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--"))) {
            continue;
        }
        return SwayKeyCombination::parse(argument);
    }
    return std::nullopt;
}

}  // namespace

QStringList SwayBindingConflicts::words(const QString& statement) {
    QStringList result;
    QString current;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == u'\\' && i + 1 < statement.size() && statement.at(i + 1) == quote) {
                current += quote;
                ++i;
            } else if (c == quote) {
                quote = QChar();
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord) {
                result << current;
                current.clear();
                inWord = false;
            }
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) {
        result << current;
    }
    return result;
}

QStringList SwayBindingConflicts::statements(const QString& config) {
    // Lines, with comments dropped and continued lines joined.
    QStringList lines;
    QString pending;
    for (const QString& raw : config.split(u'\n')) {
        QString line = raw.trimmed();
        if (pending.isEmpty() && line.startsWith(u'#')) {
            continue;
        }
        if (continues(line)) {
            line.chop(1);
            pending += line + u' ';
            continue;
        }
        line = (pending + line).trimmed();
        pending.clear();
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    if (!pending.trimmed().isEmpty()) {
        lines << pending.trimmed();
    }

    // Blocks: the opening line's words prefix every statement inside, and a
    // lone "{" opens a block for the line before it.
    QStringList result;
    QStringList prefixes;
    QString opener;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const bool nextOpens = i + 1 < lines.size() && lines.at(i + 1) == QLatin1String("{");
        if (line == QLatin1String("{")) {
            continue;  // taken with the line before
        }
        if (line == QLatin1String("}")) {
            if (!prefixes.isEmpty()) {
                prefixes.removeLast();
            }
            continue;
        }
        const QString outer = prefixes.isEmpty() ? QString() : prefixes.last() + u' ';
        if (line.endsWith(u'{') || nextOpens) {
            QString header = line;
            if (header.endsWith(u'{')) {
                header.chop(1);
            }
            prefixes << (outer + header.trimmed()).trimmed();
            continue;
        }
        QString statement = outer + line;
        if (statement.endsWith(u'}')) {
            // "bindsym Left resize shrink width 10px }": the block ends with the line.
            statement.chop(1);
            if (!prefixes.isEmpty()) {
                prefixes.removeLast();
            }
        }
        result << statement.trimmed();
    }
    return result;
}

bool SwayBindingConflicts::isBound(const QString& config, KeyCombination keys) {
    Variables variables;
    bool bound = false;
    for (const QString& statement : statements(config)) {
        QStringList parts = words(statement);
        if (parts.size() >= 3 && parts.at(0) == QLatin1String("set") &&
            parts.at(1).startsWith(u'$')) {
            // The value may use the variables set before it.
            variables.set(parts.at(1), variables.expand(parts.mid(2).join(u' ')));
            continue;
        }
        parts = words(variables.expand(statement));
        if (parts.size() >= 2 && parts.at(0) == QLatin1String("mode")) {
            // mode [--pango_markup] <name> <statement>: only the default mode is ours.
            qsizetype index = 1;
            while (index < parts.size() && parts.at(index).startsWith(QLatin1String("--"))) {
                ++index;
            }
            if (index >= parts.size() || parts.at(index) != QLatin1String("default")) {
                continue;
            }
            parts = parts.mid(index + 1);
        }
        if (parts.isEmpty()) {
            continue;
        }
        const bool binds = parts.at(0) == QLatin1String("bindsym");
        const bool unbinds = parts.at(0) == QLatin1String("unbindsym");
        if (!binds && !unbinds) {
            continue;
        }
        const auto combination = combinationOf(parts.mid(1));
        if (combination && *combination == keys) {
            bound = binds;
        }
    }
    return bound;
}
