#include "trvPrjText.h"

#include "trvSysUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace trv {

namespace {

// How deep brackets nest and how many values they hold, outside quoted
// strings; the scan stops once a bound is passed.
struct TNesting
{
    int Depth = 0;
    int Values = 1;
    int Members = 0; // of datum ensembles, in WKT
};

TNesting NestingOf(const QByteArray& Text, bool Json)
{
    TNesting most;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < Text.size() && most.Depth <= MaxPrjTextDepth && most.Values <= MaxPrjTextValues;
         ++i) {
        const char c = Text[i];
        if (quoted) {
            // WKT doubles a quotation mark inside a string, which reads as
            // leaving and entering it; JSON escapes it.
            if (Json && c == '\\')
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
        case '(':
            if (!Json && i >= 6 && Text.mid(i - 6, 6).toUpper() == "MEMBER")
                ++most.Members;
            [[fallthrough]];
        case '{':
            most.Depth = std::max(most.Depth, ++depth);
            break;
        case ']':
        case ')':
        case '}':
            depth = std::max(0, depth - 1);
            break;
        case ',':
            ++most.Values;
            break;
        default:
            break;
        }
    }
    return most;
}

bool IsOperationKeyword(const QByteArray& Keyword)
{
    const QByteArray upper = Keyword.toUpper();
    return upper == "COORDINATEOPERATION" || upper == "CONCATENATEDOPERATION" ||
           upper == "POINTMOTIONOPERATION";
}

// The members of the datum ensembles in Value, a PROJJSON object or array.
int EnsembleMembers(const QJsonValue& Value)
{
    int members = 0;
    if (Value.isArray()) {
        for (const QJsonValue& item : Value.toArray())
            members += EnsembleMembers(item);
    } else if (Value.isObject()) {
        const QJsonObject object = Value.toObject();
        for (auto i = object.begin(); i != object.end(); ++i) {
            if (i.key() == QStringLiteral("members") && i.value().isArray())
                members += int(i.value().toArray().size());
            members += EnsembleMembers(i.value());
        }
    }
    return members;
}

bool IsOperationJson(const QJsonDocument& Document)
{
    const QString type = Document.object().value(QStringLiteral("type")).toString();
    return type == QStringLiteral("Transformation") || type == QStringLiteral("ConcatenatedOperation") ||
           type == QStringLiteral("PointMotionOperation");
}

TPrjText Refused(const QString& Reason)
{
    TPrjText result;
    result.Reason = Reason;
    return result;
}

TPrjText TooManyMembers()
{
    return Refused(QStringLiteral("its datum ensembles list more than %1 members, more than any datum has")
                       .arg(MaxPrjEnsembleMembers));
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

    const TNesting nesting = NestingOf(bytes, result.Form == ptfProjJson);
    if (nesting.Depth > MaxPrjTextDepth)
        return Refused(
            QStringLiteral("it nests more than %1 levels deep, deeper than any coordinate system's text")
                .arg(MaxPrjTextDepth));
    if (nesting.Values > MaxPrjTextValues)
        return Refused(QStringLiteral("it holds more than %1 values, more than any coordinate system's text")
                           .arg(MaxPrjTextValues));
    if (result.Form == ptfWkt) {
        if (nesting.Members > MaxPrjEnsembleMembers)
            return TooManyMembers();
        if (IsOperationKeyword(keyword.captured(1).toUtf8()))
            return Refused(QStringLiteral("it describes a coordinate operation, not a coordinate system"));
    } else {
        // Within the bounds above, Qt's reader is linear and shallow.
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (EnsembleMembers(document.object()) > MaxPrjEnsembleMembers)
            return TooManyMembers();
        if (IsOperationJson(document))
            return Refused(QStringLiteral("it describes a coordinate operation, not a coordinate system"));
    }
    return result;
}

} // namespace trv
