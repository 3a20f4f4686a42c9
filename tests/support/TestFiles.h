#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers for tests that look at what the program wrote.
namespace TestFiles {

// Writes contents to path, creating the folders on the way; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& contents);
// The file's contents, or nothing when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace TestFiles
