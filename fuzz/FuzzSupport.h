#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace trvfuzz {

// Sets up what every target needs once: a Qt application object (offscreen,
// with Qt's messages silenced) and a temporary folder for files.
void Initialise();

// The input as bytes, without copying.
QByteArray Bytes(const uint8_t* Data, size_t Size);

// Splits the input into Count parts at the separator "\n--part--\n" (seeds
// use it; mutations keep or break it). Missing parts are empty.
QList<QByteArray> Parts(const uint8_t* Data, size_t Size, int Count);

// Writes Content to file Name in a folder of this process and returns the
// path. The folder is emptied at each call of ClearFolder.
QString WriteFile(const QString& Name, const QByteArray& Content);
void ClearFolder();
QString Folder();

} // namespace trvfuzz
