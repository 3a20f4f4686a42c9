#pragma once

#include <sys/stat.h>

#include <QFile>
#include <QString>

// The permission bits of whatever is at the path, without following a
// symlink; 0 when nothing is there.
inline mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}
