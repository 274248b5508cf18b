#include "trvPrjText.h"

#include "trvSysUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace trv {

namespace {

// What the screening counts in a text; a scan stops once a bound is passed.
struct TTally
{
    int Depth = 0;
    int Values = 1;
    int Members = 0; // of datum ensembles
    int Systems = 0;
    int Parts = 0;          // most of one compound system
    int Parameters = 0;     // most of one method
    QString Hidden;         // why a PROJ string the text hides is refused
    bool NamesFile = false; // a map projection names a grid or model file
    // WKT only: the byte ranges [first, second) of the EXTENSION["PROJ4", ...]
    // set aside, each with its leading comma.
    std::vector<std::pair<qsizetype, qsizetype>> SetAside;
};

bool PastTheBounds(const TTally& Tally)
{
    return Tally.Depth > MaxPrjTextDepth || Tally.Values > MaxPrjTextValues ||
           Tally.Members > MaxPrjEnsembleMembers || Tally.Systems > MaxPrjSystems ||
           Tally.Parts > MaxPrjCompoundParts || Tally.Parameters > MaxPrjParameters ||
           !Tally.Hidden.isEmpty() || Tally.NamesFile;
}

QString HiddenInExtension()
{
    return QStringLiteral("it hides a PROJ string in EXTENSION[\"PROJ4\", ...], which is not read");
}

QString HiddenInMethod()
{
    return QStringLiteral("it hides a PROJ string in a method named \"PROJ ...\" or \"PROJ-based operation "
                          "method: ...\", which is not read");
}

QString NamesFileReason()
{
    return QStringLiteral("its map projection names a grid or model file, which no map projection takes");
}

// Blanks as the library's WKT reader tells them (the C locale's).
bool IsBlank(char C)
{
    return C == ' ' || (C >= '\t' && C <= '\r');
}

QByteArray AsciiUpper(const QByteArray& Text)
{
    QByteArray upper = Text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

// Name without the quotation marks and blanks around it, in upper case.
QByteArray BareName(const QByteArray& Value)
{
    qsizetype from = 0, to = Value.size();
    while (from < to && (Value[from] == '"' || IsBlank(Value[from])))
        ++from;
    while (to > from && (Value[to - 1] == '"' || IsBlank(Value[to - 1])))
        --to;
    return AsciiUpper(Value.mid(from, to - from));
}

// The library builds the operation of a method named "PROJ-based operation
// method: <PROJ string>" or "PROJ <name> <key>=<value>..." from that PROJ
// string. Read more widely here: any case, any blanks.
bool IsProjMethod(const QString& Name)
{
    const QByteArray name = BareName(Name.left(64).toUtf8());
    return name.startsWith("PROJ") && name.size() > 4 && (IsBlank(name[4]) || name[4] == '-');
}

// The one such method real texts hold, as the library writes a rotated
// pole. The library adds each parameter to the PROJ string under the
// parameter's name (a "nadgrids" would name a grid), so with it only the
// rotation's own are let through.
bool IsRotatedPoleMethod(const QString& Name)
{
    static const QRegularExpression form(QStringLiteral("^PROJ ob_tran o_proj=[a-z]+$"));
    return form.match(Name).hasMatch();
}

bool IsRotatedPoleParameter(const QString& Name)
{
    static const QRegularExpression form(QStringLiteral("^(o_[a-z0-9_]+|lon_0)$"));
    return form.match(Name).hasMatch();
}

// A WKT value as a name: without the quotation marks around it.
QString Unquoted(const QByteArray& Value)
{
    const bool quoted = Value.size() >= 2 && Value.startsWith('"') && Value.endsWith('"');
    return QString::fromUtf8(quoted ? Value.mid(1, Value.size() - 2) : Value);
}

// WKT1's EXTENSION["PROJ4", "<PROJ string>"] makes the library build the
// system from the PROJ string; EXTENSION["PROJ4_GRIDS", ...] names a height
// grid it does not open here. GDAL writes one beside the system's own
// clauses where WKT1 cannot say all of it (Web Mercator's sphere); those
// clauses are read instead, the extension set aside. A PROJECTION of
// GDAL's "custom_proj4" describes nothing without it.
bool IsProj4Extension(const QByteArray& Name)
{
    return BareName(Name) == "PROJ4";
}

bool IsCustomProj4Projection(const QByteArray& Name)
{
    return BareName(Name) == "CUSTOM_PROJ4";
}

// A transformation may name a grid (a system bound to WGS84 by NTv2); a
// conversion, a map projection, takes none: the library, exporting one
// that names a grid it knows, fails outright.
bool IsTransformationKeyword(const QByteArray& Keyword)
{
    return Keyword == "ABRIDGEDTRANSFORMATION" || Keyword == "COORDINATEOPERATION" ||
           Keyword == "POINTMOTIONOPERATION";
}

bool IsCompoundKeyword(const QByteArray& Keyword)
{
    return Keyword == "COMPOUNDCRS" || Keyword == "COMPD_CS";
}

// The library's keywords of coordinate systems all end so (GEOGCS,
// VERT_CS, PROJCRS, BASEGEOGCRS, ...); the wrappers of a bound system's
// parts and a system's axes are not systems.
bool IsSystemKeyword(const QByteArray& Keyword)
{
    return (Keyword.endsWith("CRS") || Keyword.endsWith("CS")) && Keyword != "CS" && Keyword != "SOURCECRS" &&
           Keyword != "TARGETCRS" && Keyword != "INTERPOLATIONCRS";
}

// WKT counted as the library's reader takes it apart: a value runs to a
// bracket, a comma or a blank outside quotes; '"' quotes (doubled inside a
// quote), and so do the printed marks U+201C and U+201D, between which '"'
// is text; a value followed by an opening bracket, blanks between, is a
// keyword, in any case.
class TWktTally
{
public:
    explicit TWktTally(const QByteArray& Text)
    {
        static const char opening[] = "\xE2\x80\x9C", closing[] = "\xE2\x80\x9D";
        const auto at = [&](qsizetype I, const char* Mark) {
            return I + 3 <= Text.size() && std::memcmp(Text.constData() + I, Mark, 3) == 0;
        };
        const qsizetype size = Text.size();
        for (qsizetype i = 0; i < size && !PastTheBounds(FTally); ++i) {
            const char c = Text[i];
            if (FQuote == qMarks) {
                if (c == '"') {
                    if (i + 1 < size && Text[i + 1] == '"')
                        ++i;
                    else
                        FQuote = qNone;
                }
                Add(c);
                continue;
            }
            if (FQuote == qPrinted) {
                if (at(i, closing)) {
                    FQuote = qNone;
                    Add('"');
                    i += 2;
                } else {
                    Add(c);
                }
                continue;
            }
            if (c == '"' || at(i, opening)) {
                if (FEnded)
                    Place(false);
                FQuote = c == '"' ? qMarks : qPrinted;
                Add('"');
                if (FQuote == qPrinted)
                    i += 2;
                continue;
            }
            switch (c) {
            case '[':
            case '(':
                Place(true);
                break;
            case ',':
                if (FPending)
                    Place(false);
                ++FTally.Values;
                FComma = i;
                break;
            case ']':
            case ')':
                if (FPending)
                    Place(false);
                FComma = -1;
                if (!FNodes.empty())
                    Close(i);
                break;
            default:
                if (IsBlank(c)) {
                    FEnded = FPending;
                } else {
                    if (FEnded) // the library stops here; counting on is safe
                        Place(false);
                    Add(c);
                }
                break;
            }
        }
        while (!FNodes.empty())
            Close(-1);
    }

    const TTally& Tally() const { return FTally; }

private:
    // The first bytes of a value are all the checks need.
    static constexpr qsizetype KeptBytes = 64;

    struct TNode
    {
        QByteArray Keyword; // upper case
        int Children = 0;
        bool RotatedPole = false;    // its method is a rotated pole's
        bool OtherParameter = false; // it has a parameter a rotated pole has not
        int Parts = 0;
        int Parameters = 0;
        qsizetype Comma = -1;          // the comma before it, blanks between; -1 when none
        bool Proj4 = false;            // an EXTENSION["PROJ4", ...]
        bool Projection = false;       // a PROJECTION
        bool CustomProjection = false; // a PROJECTION["custom_proj4"]
        // its PROJ4 extensions, set aside if its own clauses describe it
        std::vector<std::pair<qsizetype, qsizetype>> Extensions;
    };

    void Add(char C)
    {
        FPending = true;
        if (FValue.size() < KeptBytes)
            FValue += C;
    }

    // The value read ends, as a child of the innermost open keyword, itself
    // a keyword when Keyword.
    void Place(bool Keyword)
    {
        TNode* parent = FNodes.empty() ? nullptr : &FNodes.back();
        // a method's conversion, a parameter's
        TNode* owner = FNodes.size() >= 2 ? &FNodes[FNodes.size() - 2] : nullptr;
        if (parent) {
            // The library reads a method's, a parameter's and an extension's
            // name from the first child; any child is looked at here.
            const bool first = parent->Children++ == 0;
            if ((parent->Keyword == "METHOD" || parent->Keyword == "PROJECTION") &&
                IsProjMethod(QString::fromUtf8(FValue))) {
                if (first && owner && IsRotatedPoleMethod(Unquoted(FValue)))
                    owner->RotatedPole = true;
                else
                    FTally.Hidden = HiddenInMethod();
            } else if (parent->Keyword == "EXTENSION" && IsProj4Extension(FValue)) {
                parent->Proj4 = true;
            } else if (parent->Keyword == "PARAMETER" && first && owner &&
                       !IsRotatedPoleParameter(Unquoted(FValue))) {
                owner->OtherParameter = true;
            }
            if (parent->Keyword == "PROJECTION" && owner && IsCustomProj4Projection(FValue))
                owner->CustomProjection = true;
            // A parameter's value in quotes is a file's name.
            if (parent->Keyword == "PARAMETER" && parent->Children == 2 && FValue.startsWith('"') && owner &&
                !IsTransformationKeyword(owner->Keyword))
                FTally.NamesFile = true;
        }
        if (Keyword) {
            const QByteArray keyword = AsciiUpper(FValue);
            if (parent && IsCompoundKeyword(parent->Keyword) && IsSystemKeyword(keyword))
                FTally.Parts = std::max(FTally.Parts, ++parent->Parts);
            if (parent && (keyword == "PARAMETER" || keyword == "PARAMETERFILE"))
                FTally.Parameters = std::max(FTally.Parameters, ++parent->Parameters);
            if (parent && keyword == "PARAMETERFILE" && !IsTransformationKeyword(parent->Keyword))
                FTally.NamesFile = true;
            if (parent && keyword == "PROJECTION")
                parent->Projection = true;
            if (keyword == "MEMBER")
                ++FTally.Members;
            if (IsSystemKeyword(keyword))
                ++FTally.Systems;
            TNode node;
            node.Keyword = keyword;
            node.Comma = FComma;
            FNodes.push_back(std::move(node));
            FTally.Depth = std::max(FTally.Depth, int(FNodes.size()));
        }
        FValue.clear();
        FPending = FEnded = false;
        FComma = -1;
    }

    // The innermost node ends, at its closing bracket End; -1 when the text
    // ends first.
    void Close(qsizetype End)
    {
        TNode& node = FNodes.back();
        TNode* parent = FNodes.size() >= 2 ? &FNodes[FNodes.size() - 2] : nullptr;
        if (node.RotatedPole && node.OtherParameter)
            FTally.Hidden = HiddenInMethod();
        // A PROJ4 extension is set aside only where GDAL writes it: in a
        // WKT1 projected system after a comma, the system described by its
        // own PROJECTION.
        if (node.Proj4) {
            if (parent && parent->Keyword == "PROJCS" && node.Comma >= 0 && End >= 0)
                parent->Extensions.emplace_back(node.Comma, End + 1);
            else
                FTally.Hidden = HiddenInExtension();
        }
        if (!node.Extensions.empty()) {
            if (node.Projection && !node.CustomProjection && End >= 0)
                FTally.SetAside.insert(FTally.SetAside.end(), node.Extensions.begin(), node.Extensions.end());
            else
                FTally.Hidden = HiddenInExtension();
        }
        FNodes.pop_back();
    }

    enum TQuote
    {
        qNone,
        qMarks,
        qPrinted
    };

    TTally FTally;
    std::vector<TNode> FNodes;
    QByteArray FValue;
    bool FPending = false; // a value has begun
    bool FEnded = false;   // and a blank ended it
    TQuote FQuote = qNone;
    qsizetype FComma = -1; // the last comma, while no value or bracket followed it
};

// How deep PROJJSON nests and how many values it holds, outside strings.
TTally JsonNesting(const QByteArray& Text)
{
    TTally tally;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < Text.size() && !PastTheBounds(tally); ++i) {
        const char c = Text[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            break;
        case '[':
        case '{':
            tally.Depth = std::max(tally.Depth, ++depth);
            break;
        case ']':
        case '}':
            depth = std::max(0, depth - 1);
            break;
        case ',':
            ++tally.Values;
            break;
        default:
            break;
        }
    }
    return tally;
}

bool IsTransformationJson(const QString& Type)
{
    return Type == QStringLiteral("Transformation") || Type == QStringLiteral("ConcatenatedOperation") ||
           Type == QStringLiteral("PointMotionOperation");
}

// Adds the ensemble members, compound parts, parameters, PROJ-based methods
// and files named outside a transformation of Value, a PROJJSON value under
// Key, to Tally. Qt's reader and the library's both keep the last of a
// repeated key.
void AddJson(const QJsonValue& Value, const QString& Key, TTally& Tally)
{
    if (Value.isArray()) {
        const QJsonArray array = Value.toArray();
        const int size = int(array.size());
        if (Key == QStringLiteral("members"))
            Tally.Members += size;
        else if (Key == QStringLiteral("components"))
            Tally.Parts = std::max(Tally.Parts, size);
        else if (Key == QStringLiteral("parameters"))
            Tally.Parameters = std::max(Tally.Parameters, size);
        for (const QJsonValue& item : array)
            AddJson(item, QString(), Tally);
    } else if (Value.isObject()) {
        const QJsonObject object = Value.toObject();
        // A projected system's base may leave its type out.
        if (object.value(QStringLiteral("type")).toString().endsWith(QStringLiteral("CRS")) ||
            Key == QStringLiteral("base_crs"))
            ++Tally.Systems;
        const QString method =
            object.value(QStringLiteral("method")).toObject().value(QStringLiteral("name")).toString();
        if (IsProjMethod(method)) {
            bool rotatedPole = IsRotatedPoleMethod(method);
            for (const QJsonValue& parameter : object.value(QStringLiteral("parameters")).toArray())
                rotatedPole =
                    rotatedPole &&
                    IsRotatedPoleParameter(parameter.toObject().value(QStringLiteral("name")).toString());
            if (!rotatedPole)
                Tally.Hidden = HiddenInMethod();
        }
        // A parameter's value given as a string is a file's name.
        if (Key != QStringLiteral("transformation") &&
            !IsTransformationJson(object.value(QStringLiteral("type")).toString()))
            for (const QJsonValue& parameter : object.value(QStringLiteral("parameters")).toArray())
                if (parameter.toObject().value(QStringLiteral("value")).isString())
                    Tally.NamesFile = true;
        for (auto i = object.begin(); i != object.end(); ++i)
            AddJson(i.value(), i.key(), Tally);
    }
}

bool IsOperationKeyword(const QByteArray& Keyword)
{
    const QByteArray upper = AsciiUpper(Keyword);
    return upper == "CONVERSION" || upper == "COORDINATEOPERATION" || upper == "CONCATENATEDOPERATION" ||
           upper == "POINTMOTIONOPERATION";
}

bool IsOperationJson(const QJsonDocument& Document)
{
    const QString type = Document.object().value(QStringLiteral("type")).toString();
    return type == QStringLiteral("Conversion") || IsTransformationJson(type);
}

TPrjText Refused(const QString& Reason)
{
    TPrjText result;
    result.Reason = Reason;
    return result;
}

// Why Tally, of a text of its form, is refused; empty when it is not.
QString Refusal(const TTally& Tally)
{
    if (Tally.Depth > MaxPrjTextDepth)
        return QStringLiteral("it nests more than %1 levels deep, deeper than any coordinate system's text")
            .arg(MaxPrjTextDepth);
    if (Tally.Values > MaxPrjTextValues)
        return QStringLiteral("it holds more than %1 values, more than any coordinate system's text")
            .arg(MaxPrjTextValues);
    if (!Tally.Hidden.isEmpty())
        return Tally.Hidden;
    if (Tally.NamesFile)
        return NamesFileReason();
    if (Tally.Members > MaxPrjEnsembleMembers)
        return QStringLiteral("its datum ensembles list more than %1 members, more than any datum has")
            .arg(MaxPrjEnsembleMembers);
    if (Tally.Systems > MaxPrjSystems)
        return QStringLiteral(
                   "it holds more than %1 coordinate systems, more than any coordinate system's text")
            .arg(MaxPrjSystems);
    if (Tally.Parts > MaxPrjCompoundParts)
        return QStringLiteral(
                   "its compound systems have more than %1 parts, more than any compound system has")
            .arg(MaxPrjCompoundParts);
    if (Tally.Parameters > MaxPrjParameters)
        return QStringLiteral("it gives a method more than %1 parameters, more than any method takes")
            .arg(MaxPrjParameters);
    return QString();
}

} // namespace

QString PrjTextTooLargeReason()
{
    return QStringLiteral("it is larger than %1 KiB, far larger than any coordinate system's text")
        .arg(MaxPrjTextBytes / 1024);
}

TPrjText ScreenPrjText(const QString& Text)
{
    QString text = Text;
    // A byte-order mark some writers put first is no part of the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text = Trim(text);
    if (text.isEmpty())
        return Refused(QStringLiteral("it is empty"));
    // The library reads a text up to its first NUL: what lies behind one
    // would be screened but not read.
    if (text.contains(QChar(0)))
        return Refused(QStringLiteral("it holds a NUL character, which no coordinate system's text holds"));
    TPrjText result;
    result.Utf8 = text.toUtf8();
    const QByteArray& bytes = result.Utf8;
    if (bytes.size() > MaxPrjTextBytes)
        return Refused(PrjTextTooLargeReason());

    static const QRegularExpression code(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*):([A-Za-z0-9_.\\-]+)$"));
    static const QRegularExpression wkt(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*[\\[(]"));
    const QRegularExpressionMatch coded = code.match(text);
    if (coded.hasMatch()) {
        result.Form = ptfAuthorityCode;
        result.Authority = coded.captured(1).toUtf8();
        result.Code = coded.captured(2).toUtf8();
        return result;
    }
    const QRegularExpressionMatch keyword = wkt.match(text);
    if (keyword.hasMatch())
        result.Form = ptfWkt;
    else if (bytes.startsWith('{'))
        result.Form = ptfProjJson;
    else if (bytes.contains('='))
        return Refused(QStringLiteral("it is a PROJ string, which a \".prj\" does not hold: it holds WKT, "
                                      "PROJJSON or an authority code such as EPSG:2193"));
    else
        return Refused(QStringLiteral("it is neither WKT, PROJJSON nor an authority code such as EPSG:2193"));

    static const QString operation =
        QStringLiteral("it describes a coordinate operation, not a coordinate system");
    if (result.Form == ptfWkt) {
        TTally tally = TWktTally(bytes).Tally();
        const QString refusal = Refusal(tally);
        if (!refusal.isEmpty())
            return Refused(refusal);
        if (IsOperationKeyword(keyword.captured(1).toUtf8()))
            return Refused(operation);
        std::sort(tally.SetAside.begin(), tally.SetAside.end());
        QByteArray read;
        qsizetype from = 0;
        for (const auto& [first, end] : tally.SetAside) {
            read += bytes.mid(from, first - from);
            from = end;
        }
        result.Utf8 = read + bytes.mid(from);
        return result;
    }
    const QString nesting = Refusal(JsonNesting(bytes));
    if (!nesting.isEmpty())
        return Refused(nesting);
    // Within the bounds above, Qt's reader is linear and shallow; what it
    // cannot read is not handed on to be read otherwise.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Refused(QStringLiteral("it is PROJJSON with a parse error at byte %1: %2")
                           .arg(error.offset)
                           .arg(error.errorString()));
    TTally tally;
    AddJson(document.object(), QString(), tally);
    const QString refusal = Refusal(tally);
    if (!refusal.isEmpty())
        return Refused(refusal);
    if (IsOperationJson(document))
        return Refused(operation);
    return result;
}

} // namespace trv
