/*
 * Loads an XML settings file into memory, reads and changes typed values there, and writes it back
 * only on Save or SaveCopy. Reads and writes share GetNode, which walks a dotted path from the
 * root element; a read then checks the stored type and the text, while a write replaces the
 * element's content and type. Failures on that path end in PerformError, which records the error
 * and lets the current error action decide whether it is also raised. Reads with a default and the
 * verify calls switch that action to record-only for their duration. Failures while opening are
 * raised directly, whatever the error action is.
 */
#include "trvConfig.h"

#include "trvFileIO.h"
#include "trvLog.h"
#include "trvSpecialFolders.h"
#include "trvString.h"
#include "trvXml.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace trv {

namespace {

const QString ConfigRootName = QStringLiteral("TrvConfig");
const QString DataTypeAttr = QStringLiteral("DataType");

// Whether Name can stand as an element name: a written file must load again,
// so names that XML does not allow are refused instead of written.
bool IsElementName(const QString& Name)
{
    // GetNode splits paths at dots before asking, so it passes single names. A first character
    // that is a digit, "-" or "." is refused: "_x1" and "a-b" pass, "2nd" and "-a" do not.
    if (Name.isEmpty())
        return false;
    const QChar first = Name[0];
    if (!(first.isLetter() || first == QLatin1Char('_')))
        return false;
    for (const QChar c : Name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
              c == QLatin1Char('.')))
            return false;
    }
    return true;
}

// Does nothing without a default log or when that log is disabled, so static callers such as
// GenFileName can use it at any time.
void LogMethod(const QString& Message, const QStringList& Params, const char* Pattern,
               const QString& FileName)
{
    if (!HasDefaultLog())
        return;
    const ILogPtr log = DefaultLog();
    if (!log->GetEnabled())
        return;
    log->Method(Message, Params);
    log->LogFmt(Pattern, FileName);
}

QString VisibilityText(TCfgVisibility Visibility)
{
    switch (Visibility) {
    case vPublic:
        return QStringLiteral("Public");
    case vPrivate:
        return QStringLiteral("Private");
    }
    // Reached only by a value outside the enumeration, for example one cast from an integer.
    return QStringLiteral("Unknown Visibility");
}

// Sets ErrorAction to eaDefault for its lifetime.
class TErrorPass
{
public:
    // The previous action is kept in a single field of the config, not in this object, so two
    // passes on one config must not overlap: the inner one would save eaDefault as the action to
    // go back to.
    explicit TErrorPass(TTrevConfig& Config) : FConfig(Config) { FConfig.EnableErrorPass(); }
    // Runs on return and on an exception alike, so the caller's error action comes back even when
    // a conversion or write throws.
    ~TErrorPass() { FConfig.RestoreErrorAction(); }
    TErrorPass(const TErrorPass&) = delete;
    TErrorPass& operator=(const TErrorPass&) = delete;

private:
    TTrevConfig& FConfig;
};

// A read that never reports: a missing or unfit value is replaced by the
// default, which is returned.
template <typename T, typename Convert, typename WriteDefault>
T ReadOrDefault(TTrevConfig& Config, const QString& Path, TCfgDataType Type, const T& DefaultVal,
                Convert convert, WriteDefault writeDefault)
{
    // Has to stand before the read, so that neither the failed read nor a refused write of the
    // default raises or calls the event handler.
    TErrorPass pass(Config);
    TCfgValue value;
    if (Config.Read(Path, value, Type))
        return convert(value.Data);
    // The write starts by resetting the last error, so after a successful replacement LastError is
    // eSuccess and no longer tells why the read failed. If the write is refused, the default is
    // still returned.
    writeDefault(Config, Path, DefaultVal);
    return DefaultVal;
}

} // namespace

// ---------------------------------------------------------------------------
// ETrevConfig

ETrevConfig::ETrevConfig(TCfgError Error, const QString& Data)
    : Exception(QStringLiteral("TREV configuration error: ") + ErrorText(Error) + QStringLiteral(" - ") +
                Data),
      FError(Error), FData(Data)
{}

QString ETrevConfig::ErrorText(TCfgError Error)
{
    switch (Error) {
    case eSuccess:
        return QStringLiteral("Operation was successful");
    case ePathDoesntExist:
        return QStringLiteral("Path does not exist");
    case eValueDoesntExist:
        return QStringLiteral("Value does not exist");
    case eTypeMismatch:
        return QStringLiteral("Type mismatch");
    case eInvalidData:
        return QStringLiteral("Value data is not the correct type");
    }
    return QStringLiteral("Unknown error");
}

// ---------------------------------------------------------------------------
// Opening

TTrevConfig::TTrevConfig(const QString& Filename) : FFilename(Filename)
{
    Open();
}

TTrevConfig::TTrevConfig(TCfgVisibility Visibility, const QString& Product, const QString& Name)
{
    FFilename = GenFileName(Visibility, Product, Name);
    if (FFilename.isEmpty())
        OpenError(QStringLiteral("unable to get folder"));
    // TryMakeFolder answers with the reason for a failure, and an empty text means that the folder
    // is there. This must come before Open, which may have to create the file in that folder.
    const QString unmade = TryMakeFolder(QFileInfo(FFilename).absolutePath());
    if (!unmade.isEmpty())
        OpenError(unmade);
    Open();
}

void TTrevConfig::Open()
{
    // A new file is first written to disk and then loaded like an existing one, so both cases pass
    // the same checks below. The flag only tells callers that no settings were there before.
    if (!QFileInfo::exists(FFilename)) {
        FIsNewDocument = true;
        if (!CreateBasicFile(FFilename))
            OpenError(QStringLiteral("can not create base configuration file"));
    }
    try {
        FDocument = XmlLoadDocument(FFilename);
    } catch (const Exception&) {
        OpenError(QStringLiteral("unable to load configuration file"));
    }
    // QDomElement is a handle to a shared node, not a copy: changes made through FCfgNode change
    // FDocument, which is what gets saved. The null test covers a document without a root element,
    // and the tag comparison is case-sensitive.
    FCfgNode = FDocument.documentElement();
    if (FCfgNode.isNull() || FCfgNode.tagName() != ConfigRootName)
        OpenError(QStringLiteral("configuration file is not in the correct format"));
}

QString TTrevConfig::GenFileName(TCfgVisibility Visibility, const QString& Product, const QString& Name)
{
    // Stays empty when no folder is found or Visibility is neither value; the empty result is
    // passed on instead of a path relative to the working directory.
    QString folder;
    if (Visibility == vPublic)
        folder = TSpecialFolders::GetCommonAppData();
    else if (Visibility == vPrivate)
        folder = TSpecialFolders::GetLocalAppData();
    // The two-argument form of arg fills both places in one pass, so a "%2" inside Product is not
    // replaced by Name.
    const QString result =
        folder.isEmpty()
            ? QString()
            : QDir(folder).filePath(QStringLiteral("Trevalonics/%1/%2.TrvConfig").arg(Product, Name));
    LogMethod(QStringLiteral("TTrevConfig.GenFileName"), {VisibilityText(Visibility), Product, Name},
              "Config file: %s", result);
    return result;
}

bool TTrevConfig::ConfigFileExists(TCfgVisibility Visibility, const QString& Product, const QString& Name)
{
    const QString file = GenFileName(Visibility, Product, Name);
    // The empty name is ruled out first, and isFile makes a folder of that name count as no file.
    return !file.isEmpty() && QFileInfo(file).isFile();
}

void TTrevConfig::OpenError(const QString& Detail)
{
    // Raises the plain Exception rather than ETrevConfig, so a handler that catches only
    // ETrevConfig does not see failures to open.
    throw Exception(QStringLiteral("Unable to create or open configuration file - ") + Detail);
}

bool TTrevConfig::CreateBasicFile(const QString& Filename)
{
    // Turns a failed save into false, so that Open can report it with its own message.
    try {
        XmlSaveDocument(XmlNewDocument(ConfigRootName), Filename);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Errors

void TTrevConfig::ResetError()
{
    FLastError = eSuccess;
    FLastErrorData.clear();
}

void TTrevConfig::EnableErrorPass()
{
    // There is room for one saved action: a second call before RestoreErrorAction overwrites the
    // caller's action with eaDefault.
    FOldErrorAction = FErrorAction;
    FErrorAction = eaDefault;
}

void TTrevConfig::RestoreErrorAction()
{
    FErrorAction = FOldErrorAction;
}

void TTrevConfig::PerformError(TCfgError Error, const QString& Data)
{
    // Recorded before anything is raised or called, so LastError and LastErrorData are already
    // right inside the event handler and in a catch block.
    FLastError = Error;
    FLastErrorData = Data;
    switch (FErrorAction) {
    case eaExcept:
        throw ETrevConfig(Error, Data);
    case eaEvent:
        if (FErrorEvent) {
            // Starts false, so a handler that leaves the flag alone lets the operation go on to
            // its failure result. With no handler set, the error is only recorded, as with
            // eaDefault.
            bool raiseError = false;
            FErrorEvent(this, Data, Error, raiseError);
            if (raiseError)
                throw ETrevConfig(Error, Data);
        }
        break;
    case eaDefault:
        break;
    }
}

// ---------------------------------------------------------------------------
// Types

QString TTrevConfig::BooleanToString(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

bool TTrevConfig::StringToBoolean(const QString& Value)
{
    // Any other text gives false rather than an error. ReadBoolean goes through TypeCheck first,
    // so there "yes" is reported as eInvalidData and does not reach this point.
    return SameText(Value, QStringLiteral("true")) || Value == QLatin1String("1") ||
           Value == QLatin1String("-1");
}

QString TTrevConfig::DataTypeToString(TCfgDataType DataType)
{
    switch (DataType) {
    case dtGeneral:
        return QStringLiteral("General");
    case dtString:
        return QStringLiteral("String");
    case dtInteger:
        return QStringLiteral("Integer");
    case dtFloat:
        return QStringLiteral("Float");
    case dtBoolean:
        return QStringLiteral("Boolean");
    }
    return QStringLiteral("Unknown");
}

TCfgDataType TTrevConfig::StringToDataType(const QString& Value)
{
    // Compares with the names DataTypeToString writes, ignoring case, which keeps the two methods
    // in step. A new type has to be added to this list as well, or it will read back as dtGeneral.
    for (const TCfgDataType type : {dtString, dtInteger, dtFloat, dtBoolean}) {
        if (SameText(Value, DataTypeToString(type)))
            return type;
    }
    // Also the result for an element without a type attribute, so such a value can be read as
    // dtGeneral but fails a typed read with eTypeMismatch.
    return dtGeneral;
}

bool TTrevConfig::TypeCheck(const QString& Data, TCfgDataType DataType)
{
    switch (DataType) {
    case dtInteger: {
        // Also convertible: a text of digits beyond 32 bits would pass the
        // character test and then fail to convert on reading.
        int32_t value = 0;
        return IsIntNumber(Data) && TryStrToInt(Data, value);
    }
    case dtFloat: {
        // The number rule (digits, signs, points and an upper-case E, so no
        // "1e5"), read with the process's decimal separator standing for the
        // point, as floats are written in that format; and convertible, which
        // the rule alone does not make sure of ("1.2.3").
        QString pointed = Data;
        // Works on a copy, as the conversion below needs the original text. With "," as separator,
        // "1,5" becomes "1.5" for the character rule, while "1,5" itself is converted.
        pointed.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
        double value = 0;
        return IsNumber(pointed) && TryStrToFloat(Data, value);
    }
    case dtBoolean: {
        const QString lower = LowerCase(Data);
        return lower == QLatin1String("true") || lower == QLatin1String("false") ||
               lower == QLatin1String("0") || lower == QLatin1String("1") || lower == QLatin1String("-1");
    }
    case dtGeneral:
    case dtString:
        break;
    }
    // General and string values accept any text, the empty one included.
    return true;
}

// ---------------------------------------------------------------------------
// Finding, reading and writing

QString TTrevConfig::FullPath(const QString& Path) const
{
    // A leading dot marks a path relative to FCurrentPath: with "A.B" as the current path, ".C"
    // gives "A.B.C", while "C" starts at the root.
    return Path.startsWith(QLatin1Char('.')) ? FCurrentPath + Path : Path;
}

bool TTrevConfig::GetNode(const QString& Path, bool ReadOnly, QDomElement& Node)
{
    const QString fullPath = FullPath(Path);
    const TStringDynArray names = SplitString(fullPath, QLatin1Char('.'), true);
    QDomElement current = FCfgNode;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // An empty name would match any child element.
        QDomElement child = name.isEmpty() ? QDomElement() : current.firstChildElement(name);
        if (child.isNull()) {
            if (ReadOnly) {
                // Only a missing last name counts as a missing value. For "A.B", a missing A is
                // found at i = 0, where 1 < 2 gives ePathDoesntExist; a missing B at i = 1 gives
                // eValueDoesntExist.
                PerformError(i + 1 < names.size() ? ePathDoesntExist : eValueDoesntExist, fullPath);
                return false;
            }
            if (!IsElementName(name)) {
                PerformError(ePathDoesntExist, fullPath);
                return false;
            }
            child = FDocument.createElement(name);
            // The new element must be attached before the walk goes on, as createElement alone
            // leaves it outside the tree and it would not be saved.
            current.appendChild(child);
        }
        current = child;
    }
    Node = current;
    return true;
}

bool TTrevConfig::Read(const QString& Path, TCfgValue& Data, TCfgDataType ExpectedType)
{
    ResetError();
    QDomElement node;
    if (!GetNode(Path, true, node)) {
        // Only a path that is not found clears Data. After a type or content failure below, Data
        // still holds what was stored, so callers must go by the result.
        Data = TCfgValue();
        return false;
    }
    Data.Name = node.tagName();
    // QDomElement::text joins the text of nested elements too, so reading an element that has
    // children returns their values run together.
    Data.Data = node.text();
    Data.DataType = StringToDataType(node.attribute(DataTypeAttr));
    // dtGeneral as the expected type accepts any stored type. The reverse does not hold: a value
    // stored as "General" fails a ReadString with eTypeMismatch.
    if (ExpectedType != dtGeneral && ExpectedType != Data.DataType) {
        PerformError(eTypeMismatch, FullPath(Path));
        return false;
    }
    // Checks against the expected type, not the stored one. The typed readers rely on this check,
    // as they convert the text without testing it again.
    if (!TypeCheck(Data.Data, ExpectedType)) {
        PerformError(eInvalidData, Data.Data);
        return false;
    }
    return true;
}

QString TTrevConfig::ReadString(const QString& Path)
{
    TCfgValue value;
    // The conversion happens only after a successful read; otherwise the fixed fallback is
    // returned, unless the error action has already raised. The other typed readers work the same
    // way.
    return Read(Path, value, dtString) ? value.Data : QString();
}

int32_t TTrevConfig::ReadInteger(const QString& Path)
{
    TCfgValue value;
    return Read(Path, value, dtInteger) ? StrToInt(value.Data) : 0;
}

bool TTrevConfig::ReadBoolean(const QString& Path)
{
    TCfgValue value;
    return Read(Path, value, dtBoolean) && StringToBoolean(value.Data);
}

double TTrevConfig::ReadFloat(const QString& Path)
{
    TCfgValue value;
    return Read(Path, value, dtFloat) ? StrToFloat(value.Data) : 0.0;
}

QString TTrevConfig::ReadString(const QString& Path, const QString& DefaultVal)
{
    // Needs no conversion and dtString accepts any text, so the default steps in only when the
    // value is missing or stored under another type. An empty stored string is returned as it is.
    return ReadOrDefault(
        *this, Path, dtString, DefaultVal, [](const QString& Text) { return Text; },
        [](TTrevConfig& Config, const QString& P, const QString& V) { Config.WriteString(P, V); });
}

int32_t TTrevConfig::ReadInteger(const QString& Path, int32_t DefaultVal)
{
    return ReadOrDefault(
        *this, Path, dtInteger, DefaultVal, [](const QString& Text) { return StrToInt(Text); },
        [](TTrevConfig& Config, const QString& P, int32_t V) { Config.WriteInteger(P, V); });
}

bool TTrevConfig::ReadBoolean(const QString& Path, bool DefaultVal)
{
    return ReadOrDefault(
        *this, Path, dtBoolean, DefaultVal, [](const QString& Text) { return StringToBoolean(Text); },
        [](TTrevConfig& Config, const QString& P, bool V) { Config.WriteBoolean(P, V); });
}

double TTrevConfig::ReadFloat(const QString& Path, double DefaultVal)
{
    return ReadOrDefault(
        *this, Path, dtFloat, DefaultVal, [](const QString& Text) { return StrToFloat(Text); },
        [](TTrevConfig& Config, const QString& P, double V) { Config.WriteFloat(P, V); });
}

bool TTrevConfig::Write(const QString& Path, const QString& Data)
{
    // Stored as "General", so it is meant to be read back with dtGeneral; the typed readers would
    // report a type mismatch.
    return Write(Path, Data, dtGeneral);
}

bool TTrevConfig::Write(const QString& Path, const QString& Data, TCfgDataType DataType)
{
    ResetError();
    QDomElement node;
    if (!GetNode(Path, false, node))
        return false;
    // Removes all children, not just text, so writing to a path that has values below it drops
    // those values. Asking for firstChild anew each time keeps the loop valid while nodes are
    // removed.
    while (!node.firstChild().isNull())
        node.removeChild(node.firstChild());
    node.appendChild(FDocument.createTextNode(Data));
    // Data is not checked against DataType here; a text that does not fit is stored and shows up
    // as eInvalidData on a typed read.
    node.setAttribute(DataTypeAttr, DataTypeToString(DataType));
    return true;
}

bool TTrevConfig::WriteString(const QString& Path, const QString& Value)
{
    return Write(Path, Value, dtString);
}

bool TTrevConfig::WriteInteger(const QString& Path, int32_t Value)
{
    // The typed writers produce their text with the counterpart of the conversion their reader
    // uses, so type and content agree when read back.
    return Write(Path, IntToStr(Value), dtInteger);
}

bool TTrevConfig::WriteBoolean(const QString& Path, bool Value)
{
    return Write(Path, BooleanToString(Value), dtBoolean);
}

bool TTrevConfig::WriteFloat(const QString& Path, double Value)
{
    return Write(Path, FloatToStr(Value), dtFloat);
}

bool TTrevConfig::ValueExists(const QString& Path)
{
    // With dtGeneral neither type nor content is checked, so only the existence of the element
    // counts. An element that merely groups others also gives true.
    return VerifyValue(Path, dtGeneral);
}

bool TTrevConfig::VerifyValue(const QString& Path, TCfgDataType DataType)
{
    ResetError();
    // Silences raising and the event only. The error stays recorded after the pass ends, so
    // LastError tells why the result was false.
    TErrorPass pass(*this);
    TCfgValue value;
    return Read(Path, value, DataType);
}

// ---------------------------------------------------------------------------
// Saving

void TTrevConfig::Save()
{
    LogMethod(QStringLiteral("TTrevConfig.Save"), {}, "Saving config file to: %s", FFilename);
    // Until this runs, written values and filled-in defaults exist only in memory; the destructor
    // is not a place where they are saved.
    SaveCopy(FFilename);
}

void TTrevConfig::SaveCopy(const QString& Filename)
{
    try {
        XmlSaveDocument(FDocument, Filename);
    } catch (const Exception&) {
        // Must be called inside the catch block, where it attaches the current exception to the
        // ETrevXml, so a caller can still reach the cause with std::rethrow_if_nested.
        std::throw_with_nested(ETrevXml(txeUnableToSaveXml));
    }
}

} // namespace trv
