#pragma once

#include "trvXml.h"

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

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

// Reads the document through the XML reading step, as every reader of the
// program does; when the step lets it through, what it built must keep the
// step's promise (trvtest::XmlBrokenPromise), else the process aborts with
// what broke it. The text form is for readers handed text. Limits are those
// the program reads the document with.
void CheckXmlPromise(const QByteArray& Document, const QString& Source, const trv::TXmlLimits& Limits = {});
void CheckXmlPromise(const QString& Text, const QString& Source, const trv::TXmlLimits& Limits = {});
// The same for a target that goes on with the document: raises what the
// step raises.
QDomDocument ReadXml(const QByteArray& Document, const QString& Source);

// The limits a member is read with, by its name and the unpacked size its
// directory entry declares; none: the program does not read it as XML (or
// refuses it from its directory entry), and neither does the check.
using TMemberXmlLimits = std::function<std::optional<trv::TXmlLimits>(const QString& Name, qint64 Size)>;

// The members of the zip archive Archive whose names end with ".xml" or
// ".layer" (at most MaxSize bytes each, unpacked), each read through the step
// as it unpacks (trv::TXmlPiecewiseReader) and checked as above, with the
// limits LimitsOf gives (by default the step's own).
void CheckZippedXmlPromise(const QByteArray& Archive, qint64 MaxSize = 4 << 20,
                           const TMemberXmlLimits& LimitsOf = {});

} // namespace trvfuzz
