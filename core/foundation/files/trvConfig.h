#pragma once

// Settings kept in an XML file: each value is an element reached from the
// root "TrvConfig" through a dotted path of element names, with its type in
// the attribute "DataType". Value errors are recorded, handed to an event or
// raised, as the caller chooses.

#include "trvSysUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <cstdint>
#include <functional>

namespace trv {

enum TCfgDataType
{
    dtGeneral,
    dtString,
    dtInteger,
    dtFloat,
    dtBoolean
};

enum TCfgError
{
    eSuccess,
    ePathDoesntExist,
    eValueDoesntExist,
    eTypeMismatch,
    eInvalidData
};

enum TCfgErrorAction
{
    eaDefault, // record the error only
    eaEvent,   // hand it to ErrorEvent
    eaExcept   // raise ETrevConfig
};

enum TCfgVisibility
{
    vPublic, // the all-users application-data folder
    vPrivate // the user's local application-data folder
};

struct TCfgValue
{
    QString Name;
    QString Data;
    TCfgDataType DataType = dtGeneral;
};

// "TREV configuration error: <error text> - <data>".
class ETrevConfig : public Exception
{
public:
    ETrevConfig(TCfgError Error, const QString& Data);
    TCfgError Error() const { return FError; }
    const QString& Data() const { return FData; }
    static QString ErrorText(TCfgError Error);

private:
    TCfgError FError;
    QString FData;
};

// Sender, the failing path (or value), the error, and a flag the handler
// sets to have ETrevConfig raised.
using TCfgErrorEvent =
    std::function<void(void* Sender, const QString& Path, TCfgError Error, bool& RaiseError)>;

class TTrevConfig
{
public:
    // Opens the file, writing a new one holding only the empty root when it
    // does not exist. Fails with Exception "Unable to create or open
    // configuration file - <detail>".
    explicit TTrevConfig(const QString& Filename);
    // The file GenFileName names; its folder is created first.
    TTrevConfig(TCfgVisibility Visibility, const QString& Product, const QString& Name);

    TTrevConfig(const TTrevConfig&) = delete;
    TTrevConfig& operator=(const TTrevConfig&) = delete;

    // <folder>/Trevalonics/<Product>/<Name>.TrvConfig; the empty text when
    // the folder for Visibility cannot be found.
    static QString GenFileName(TCfgVisibility Visibility, const QString& Product, const QString& Name);
    static bool ConfigFileExists(TCfgVisibility Visibility, const QString& Product, const QString& Name);

    const QString& Filename() const { return FFilename; }
    TCfgError LastError() const { return FLastError; }
    const QString& LastErrorData() const { return FLastErrorData; }
    TCfgErrorAction ErrorAction() const { return FErrorAction; }
    void SetErrorAction(TCfgErrorAction Value) { FErrorAction = Value; }
    const TCfgErrorEvent& ErrorEvent() const { return FErrorEvent; }
    void SetErrorEvent(TCfgErrorEvent Value) { FErrorEvent = std::move(Value); }
    const QString& CurrentPath() const { return FCurrentPath; }
    void SetCurrentPath(const QString& Value) { FCurrentPath = Value; }
    bool IsNewDocument() const { return FIsNewDocument; }
    const QDomDocument& Document() const { return FDocument; }

    bool Read(const QString& Path, TCfgValue& Data, TCfgDataType ExpectedType);

    // On failure the error goes by ErrorAction; when that does not raise the
    // result is "", 0, false or 0.0.
    QString ReadString(const QString& Path);
    int32_t ReadInteger(const QString& Path);
    bool ReadBoolean(const QString& Path);
    double ReadFloat(const QString& Path);

    // Never report errors: a missing or unfit value is replaced by DefaultVal
    // (in memory) and DefaultVal is returned.
    QString ReadString(const QString& Path, const QString& DefaultVal);
    int32_t ReadInteger(const QString& Path, int32_t DefaultVal);
    bool ReadBoolean(const QString& Path, bool DefaultVal);
    double ReadFloat(const QString& Path, double DefaultVal);

    bool Write(const QString& Path, const QString& Data);
    bool Write(const QString& Path, const QString& Data, TCfgDataType DataType);
    bool WriteString(const QString& Path, const QString& Value);
    bool WriteInteger(const QString& Path, int32_t Value);
    bool WriteBoolean(const QString& Path, bool Value);
    bool WriteFloat(const QString& Path, double Value);

    // The element of the path; missing elements are created unless ReadOnly.
    bool GetNode(const QString& Path, bool ReadOnly, QDomElement& Node);
    bool ValueExists(const QString& Path);
    bool VerifyValue(const QString& Path, TCfgDataType DataType);

    // Write the document through a temporary file; ETrevXml when that fails.
    void Save();
    void SaveCopy(const QString& Filename);

    static QString BooleanToString(bool Value);
    // True for "true" (any case), "1" and "-1".
    static bool StringToBoolean(const QString& Value);
    static QString DataTypeToString(TCfgDataType DataType);
    static TCfgDataType StringToDataType(const QString& Value);
    // Whether Data can be read as DataType.
    static bool TypeCheck(const QString& Data, TCfgDataType DataType);

    void ResetError();
    void EnableErrorPass();
    void RestoreErrorAction();
    void PerformError(TCfgError Error, const QString& Data);
    [[noreturn]] static void OpenError(const QString& Detail);
    static bool CreateBasicFile(const QString& Filename);

private:
    void Open();
    QString FullPath(const QString& Path) const;

    QString FFilename;
    TCfgError FLastError = eSuccess;
    QString FLastErrorData;
    TCfgErrorAction FErrorAction = eaExcept;
    TCfgErrorAction FOldErrorAction = eaExcept;
    QDomDocument FDocument;
    QDomElement FCfgNode;
    TCfgErrorEvent FErrorEvent;
    QString FCurrentPath;
    bool FIsNewDocument = false;
};

} // namespace trv
