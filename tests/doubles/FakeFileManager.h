/*
 * Keeps files and directories in memory under cleaned absolute paths, so different spellings of a
 * path meet at one entry. Operations that create or move a file check its parent directory, the
 * read-only set and the name length before changing anything. Failure flags and one-shot races let
 * a test steer each outcome, and the public maps let it set up or inspect the contents directly.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

#include "platform/FileManager.h"

// An in-memory file system: folders and files by absolute path, and a trash.
// Tests can make writes, moves, removals and trashing fail (with the reason
// the system would give), and can slip a file in just before a write or move
// lands (as another program racing for the same name would).
class FakeFileManager : public FileManager {
public:
    // The root must exist from the start: it ends the recursion in createDirectory() and is the
    // parent of top-level paths.
    FakeFileManager() { directories.insert(QStringLiteral("/")); }

    std::optional<QString> desktopDirectory() const override { return desktop; }

    bool exists(const QString& path) const override {
        const QString clean = QDir::cleanPath(path);
        return files.contains(clean) || directories.contains(clean);
    }

    // Creates missing parents first: with only the root present, "/a/b" adds "/a" and then "/a/b".
    // The checks all run on the way up and the inserts on the way back, so a refusal leaves no
    // partial chain behind.
    bool createDirectory(const QString& path) override {
        const QString clean = QDir::cleanPath(path);
        if (files.contains(clean) || readOnlyDirectories.contains(parentOf(clean))) {
            return false;
        }
        if (!directories.contains(clean)) {
            if (!createDirectory(parentOf(clean))) {
                return false;
            }
            directories.insert(clean);
        }
        return true;
    }

    Outcome writeNewFile(const QString& path, const QByteArray& bytes) override {
        const QString clean = QDir::cleanPath(path);
        // The race must run before the existence check, so that a file it slips in is reported as
        // nameTaken and is not overwritten.
        runRace(clean);
        if (exists(clean)) {
            return Outcome::nameTaken;
        }
        if (failWrites || !writable(clean)) {
            return fail(Outcome::failed);
        }
        files.insert(clean, bytes);
        return Outcome::done;
    }

    // Overwrites an existing file but refuses a path that is a directory. No race is run here,
    // since a taken name is no obstacle.
    bool writeReplacing(const QString& path, const QByteArray& bytes) override {
        const QString clean = QDir::cleanPath(path);
        if (failWrites || directories.contains(clean) || !writable(clean)) {
            return fail(false);
        }
        files.insert(clean, bytes);
        return true;
    }

    Outcome moveWithoutReplacing(const QString& from, const QString& to) override {
        const QString source = QDir::cleanPath(from);
        const QString target = QDir::cleanPath(to);
        // Runs before the source is checked too, so a race may also take the source away and make
        // the move fail.
        runRace(target);
        if (!files.contains(source) || failMoves) {
            return Outcome::failed;
        }
        if (exists(target)) {
            return Outcome::nameTaken;
        }
        if (!writable(target)) {
            return Outcome::failed;
        }
        files.insert(target, files.take(source));
        return Outcome::done;
    }

    bool remove(const QString& path) override {
        const QString clean = QDir::cleanPath(path);
        if (failRemovals || readOnlyDirectories.contains(parentOf(clean))) {
            return false;
        }
        // Counts only files, so a missing path or a directory gives false.
        return files.remove(clean) > 0;
    }

    bool moveToTrash(const QString& path) override {
        const QString clean = QDir::cleanPath(path);
        if (refuseTrash || !files.contains(clean) ||
            readOnlyDirectories.contains(parentOf(clean))) {
            return fail(false);
        }
        // Trashing a second file from the same path replaces the first one's entry.
        trash.insert(clean, files.take(clean));
        return true;
    }

    int maximumFileNameLength(const QString&) const override { return nameLimit; }

    // Files differ by their bytes here: that is what a change on disk means.
    std::optional<FileStamp> stamp(const QString& path) const override {
        const auto file = files.constFind(QDir::cleanPath(path));
        if (file == files.cend()) {
            return std::nullopt;
        }
        // Size and hash both come from the bytes, so rewriting a file with the same content leaves
        // its stamp equal, while new content of the same size still changes the hash.
        return FileStamp{0, 0, file->size(), static_cast<qint64>(qHash(*file))};
    }

    QString errorString() const override { return lastError; }

    // Runs once, just before the next write or move to `path` lands.
    void raceBeforeLanding(const QString& path, std::function<void()> race) {
        // Each path holds one race; setting another before it has run replaces it.
        races.insert(QDir::cleanPath(path), std::move(race));
    }

    std::optional<QString> desktop = QStringLiteral("/home/user/Desktop");
    QMap<QString, QByteArray> files;
    QSet<QString> directories;
    QSet<QString> readOnlyDirectories;
    bool failWrites = false;
    bool failMoves = false;
    bool failRemovals = false;
    bool refuseTrash = false;
    int nameLimit = 255;
    // What a failing operation gives as its reason.
    QString failureReason = QStringLiteral("No space left on device");
    // Trashed files by the path they had.
    QMap<QString, QByteArray> trash;

private:
    // Records the reason for errorString() and passes the result through, as a bool or an Outcome.
    // A later success does not clear the reason.
    template <typename Result>
    Result fail(Result result) {
        lastError = failureReason;
        return result;
    }
    static QString parentOf(const QString& path) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // "/a/b" gives "/a"; "/a", the root itself and a path without a slash give "/".
        return slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }
    bool writable(const QString& path) const {
        const QString parent = parentOf(path);
        // The name is measured in UTF-8 bytes, not characters: 128 letters "é" take 256 bytes and
        // exceed the default limit of 255.
        return directories.contains(parent) && !readOnlyDirectories.contains(parent) &&
               path.section(QLatin1Char('/'), -1).toUtf8().size() <= nameLimit;
    }
    void runRace(const QString& path) {
        // take() removes the race before it runs, so it fires once and may itself write to the
        // same path without starting again. A path without a race yields an empty function, which
        // is skipped.
        if (auto race = races.take(path)) {
            race();
        }
    }

    QMap<QString, std::function<void()>> races;
    QString lastError;
};
