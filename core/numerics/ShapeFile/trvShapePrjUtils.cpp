#include "trvShapePrjUtils.h"

#include "trvFileIO.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <vector>

namespace trv {

namespace {

// The first index at or after From where Text holds C, or -1. Searches move
// forward only, so a remembered answer is reused while it still lies ahead:
// the whole scan stays linear however hostile the text.
class TForwardFinder
{
public:
    TForwardFinder(const QString& Text, QChar C) : FText(Text), FChar(C) {}

    qsizetype From(qsizetype From)
    {
        if (FSearched && From >= FFrom && (FFound < 0 || FFound >= From))
            return FFound;
        FFrom = From;
        FFound = FText.indexOf(FChar, From);
        FSearched = true;
        return FFound;
    }

private:
    const QString& FText;
    QChar FChar;
    bool FSearched = false;
    qsizetype FFrom = 0;
    qsizetype FFound = -1;
};

// One bracketed clause of well-known text: KEYWORD["text", 1.5, WORD, ...].
struct TWktNode
{
    QString Keyword; // A to Z folded to upper case
    // The quoted texts (quotes removed) and the bare values, in order.
    QStringList Values;
    std::vector<size_t> Children; // indexes into the tree
};

// Deeper nesting than any coordinate system needs is taken as no system.
constexpr size_t WktMaxDepth = 32;

bool IsWktSpace(QChar C)
{
    return C.unicode() <= 0x20 || C.unicode() == 0xFEFF;
}

bool IsWktOpen(QChar C)
{
    return C == QLatin1Char('[') || C == QLatin1Char('(');
}

bool IsWktClose(QChar C)
{
    return C == QLatin1Char(']') || C == QLatin1Char(')');
}

bool IsWktLetter(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool IsWktWordChar(QChar C)
{
    return IsWktLetter(C) || (C.unicode() >= '0' && C.unicode() <= '9');
}

// The clauses of the first top-level clause of Text; node 0 is that clause.
// Reads front to back once, with its own stack: none when the text is not
// well formed (an unclosed clause or text, brackets that do not pair, a
// missing comma) or nests deeper than WktMaxDepth.
std::optional<std::vector<TWktNode>> ParseWkt(const QString& Text)
{
    std::vector<TWktNode> nodes;
    std::vector<size_t> open; // the clauses being read, innermost last
    std::vector<QChar> closers;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    auto skipSpace = [&] {
        while (i < n && IsWktSpace(Text[i]))
            ++i;
    };
    auto readWord = [&] {
        const qsizetype start = i;
        while (i < n && IsWktWordChar(Text[i]))
            ++i;
        return Text.mid(start, i - start);
    };
    // Opens a clause of Keyword at the bracket at i.
    auto openClause = [&](const QString& Keyword) {
        if (open.size() >= WktMaxDepth)
            return false;
        nodes.push_back(TWktNode{UpperCase(Keyword), {}, {}});
        const size_t index = nodes.size() - 1;
        if (!open.empty())
            nodes[open.back()].Children.push_back(index);
        open.push_back(index);
        closers.push_back(Text[i] == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char(')'));
        ++i;
        return true;
    };

    skipSpace();
    if (i >= n || !IsWktLetter(Text[i]))
        return std::nullopt;
    const QString keyword = readWord();
    skipSpace();
    if (i >= n || !IsWktOpen(Text[i]) || !openClause(keyword))
        return std::nullopt;
    bool expectValue = true; // after an opening bracket or a comma
    while (!open.empty()) {
        skipSpace();
        if (i >= n)
            return std::nullopt;
        const QChar c = Text[i];
        if (IsWktClose(c)) {
            if (c != closers.back())
                return std::nullopt;
            // An empty clause closes at once; a comma must be followed by a value.
            if (expectValue && !nodes[open.back()].Values.isEmpty())
                return std::nullopt;
            if (expectValue && !nodes[open.back()].Children.empty())
                return std::nullopt;
            ++i;
            open.pop_back();
            closers.pop_back();
            expectValue = false;
            continue;
        }
        if (!expectValue) {
            if (c != QLatin1Char(','))
                return std::nullopt;
            ++i;
            expectValue = true;
            continue;
        }
        TWktNode& clause = nodes[open.back()];
        if (c == QLatin1Char('"')) {
            // A doubled quotation mark stands for one.
            QString value;
            ++i;
            for (;;) {
                const qsizetype close = Text.indexOf(QLatin1Char('"'), i);
                if (close < 0)
                    return std::nullopt;
                value += QStringView(Text).mid(i, close - i);
                i = close + 1;
                if (i < n && Text[i] == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    ++i;
                    continue;
                }
                break;
            }
            clause.Values << value;
        } else if (IsWktLetter(c)) {
            const QString word = readWord();
            skipSpace();
            if (i < n && IsWktOpen(Text[i])) {
                if (!openClause(word))
                    return std::nullopt;
                continue; // expecting the new clause's first value
            }
            nodes[open.back()].Values << word;
        } else {
            const qsizetype start = i;
            while (i < n && !IsWktSpace(Text[i]) && Text[i] != QLatin1Char(',') && !IsWktClose(Text[i]) &&
                   !IsWktOpen(Text[i]) && Text[i] != QLatin1Char('"'))
                ++i;
            if (i == start)
                return std::nullopt;
            clause.Values << Text.mid(start, i - start);
        }
        expectValue = false;
    }
    return nodes;
}

// A to Z and 0 to 9 only, letters in upper case: "Transverse_Mercator" and
// "Transverse Mercator" read alike.
QString Folded(const QString& S)
{
    QString out;
    for (QChar c : S) {
        const QChar u = UpCase(c);
        if ((u.unicode() >= 'A' && u.unicode() <= 'Z') || (u.unicode() >= '0' && u.unicode() <= '9'))
            out += u;
    }
    return out;
}

class TWktReader
{
public:
    explicit TWktReader(const std::vector<TWktNode>& Nodes) : FNodes(Nodes) {}

    const TWktNode& Node(size_t Index) const { return FNodes[Index]; }

    static bool Is(const TWktNode& Node, std::initializer_list<const char*> Keywords)
    {
        for (const char* k : Keywords)
            if (Node.Keyword == QLatin1String(k))
                return true;
        return false;
    }

    // The direct children of Node with one of the keywords, in order.
    std::vector<const TWktNode*> Children(const TWktNode& Node,
                                          std::initializer_list<const char*> Keywords) const
    {
        std::vector<const TWktNode*> out;
        for (size_t c : Node.Children)
            if (Is(FNodes[c], Keywords))
                out.push_back(&FNodes[c]);
        return out;
    }

    const TWktNode* Child(const TWktNode& Node, std::initializer_list<const char*> Keywords) const
    {
        const auto found = Children(Node, Keywords);
        return found.empty() ? nullptr : found.front();
    }

    // The first clause below Node with one of the keywords, depth first.
    const TWktNode* Descendant(const TWktNode& Node, std::initializer_list<const char*> Keywords) const
    {
        std::vector<size_t> stack(Node.Children.rbegin(), Node.Children.rend());
        while (!stack.empty()) {
            const TWktNode& n = FNodes[stack.back()];
            stack.pop_back();
            if (Is(n, Keywords))
                return &n;
            stack.insert(stack.end(), n.Children.rbegin(), n.Children.rend());
        }
        return nullptr;
    }

    // The conversion factors of the units Node states for its axes: its own
    // unit clauses and those of its axes.
    std::vector<double> AxisUnitFactors(const TWktNode& Node, std::initializer_list<const char*> Units) const
    {
        std::vector<double> out;
        auto take = [&](const TWktNode& Holder) {
            for (const TWktNode* unit : Children(Holder, Units))
                out.push_back(Number(*unit, 1).value_or(std::nan("")));
        };
        take(Node);
        for (const TWktNode* axis : Children(Node, {"AXIS"}))
            take(*axis);
        if (const TWktNode* cs = Child(Node, {"CS"}))
            take(*cs);
        return out;
    }

    static std::optional<double> Number(const TWktNode& Node, int Index)
    {
        if (Index >= Node.Values.size())
            return std::nullopt;
        bool ok = false;
        const double v = QLocale::c().toDouble(Node.Values[Index], &ok);
        return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }

    static QString Name(const TWktNode& Node)
    {
        return Node.Values.isEmpty() ? QString() : Node.Values.front();
    }

private:
    const std::vector<TWktNode>& FNodes;
};

constexpr double DegreeInRadians = std::numbers::pi / 180;

bool Near(double A, double B, double Tolerance)
{
    return std::fabs(A - B) <= Tolerance;
}

bool IsNZGD2000(const QString& Datum)
{
    const QString f = Folded(Datum);
    return f == QLatin1String("DNZGD2000") || f == QLatin1String("NZGD2000") ||
           f == QLatin1String("NEWZEALANDGEODETICDATUM2000");
}

// Whether the projected clause Projected describes NZTM: see DescribePrjSystem.
bool DescribesNZTM(const TWktReader& R, const TWktNode& Projected, const QString& Datum)
{
    if (!IsNZGD2000(Datum))
        return false;
    for (double factor : R.AxisUnitFactors(Projected, {"UNIT", "LENGTHUNIT"}))
        if (!Near(factor, 1, 1e-12))
            return false;
    // The method and its parameters: in the projected clause itself, or in
    // its conversion clause.
    const TWktNode* holder = &Projected;
    const TWktNode* method = R.Child(Projected, {"PROJECTION"});
    if (const TWktNode* conversion = R.Child(Projected, {"CONVERSION"})) {
        holder = conversion;
        method = R.Child(*conversion, {"METHOD", "PROJECTION"});
    }
    if (!method || Folded(TWktReader::Name(*method)) != QLatin1String("TRANSVERSEMERCATOR"))
        return false;
    std::optional<double> centralMeridian, scale, falseEasting, falseNorthing;
    double latitudeOfOrigin = 0;
    for (const TWktNode* p : R.Children(*holder, {"PARAMETER"})) {
        std::optional<double> value = TWktReader::Number(*p, 1);
        if (!value)
            return false;
        // A unit of the parameter's own (the newer form) scales its value.
        if (const TWktNode* unit = R.Child(*p, {"LENGTHUNIT", "SCALEUNIT", "UNIT"}))
            *value *= TWktReader::Number(*unit, 1).value_or(std::nan(""));
        else if (const TWktNode* angle = R.Child(*p, {"ANGLEUNIT"}))
            *value *= TWktReader::Number(*angle, 1).value_or(std::nan("")) / DegreeInRadians;
        const QString name = Folded(TWktReader::Name(*p));
        if (name == QLatin1String("CENTRALMERIDIAN") || name == QLatin1String("LONGITUDEOFNATURALORIGIN") ||
            name == QLatin1String("LONGITUDEOFORIGIN"))
            centralMeridian = value;
        else if (name == QLatin1String("LATITUDEOFORIGIN") ||
                 name == QLatin1String("LATITUDEOFNATURALORIGIN"))
            latitudeOfOrigin = *value;
        else if (name == QLatin1String("SCALEFACTOR") || name == QLatin1String("SCALEFACTORATNATURALORIGIN"))
            scale = value;
        else if (name == QLatin1String("FALSEEASTING"))
            falseEasting = value;
        else if (name == QLatin1String("FALSENORTHING"))
            falseNorthing = value;
    }
    return centralMeridian && Near(*centralMeridian, 173, 1e-7) && scale && Near(*scale, 0.9996, 1e-9) &&
           falseEasting && Near(*falseEasting, 1600000, 1e-3) && falseNorthing &&
           Near(*falseNorthing, 10000000, 1e-3) && Near(latitudeOfOrigin, 0, 1e-7);
}

} // namespace

TPrjSystem DescribePrjSystem(const QString& Text)
{
    const std::optional<std::vector<TWktNode>> nodes = ParseWkt(Text);
    if (!nodes)
        return {};
    const TWktReader r(*nodes);
    const TWktNode* system = &r.Node(0);
    // A compound system: its horizontal part.
    if (TWktReader::Is(*system, {"COMPD_CS", "COMPOUNDCRS"})) {
        system = r.Child(*system, {"PROJCS", "PROJCRS", "PROJECTEDCRS", "GEOGCS", "GEOGCRS", "GEOGRAPHICCRS",
                                   "GEODCRS", "GEODETICCRS"});
        if (!system)
            return {};
    }
    TPrjSystem result;
    result.Name = TWktReader::Name(*system);
    if (const TWktNode* datum = r.Descendant(*system, {"DATUM", "GEODETICDATUM", "TRF"}))
        result.Datum = TWktReader::Name(*datum);
    if (TWktReader::Is(*system, {"PROJCS", "PROJCRS", "PROJECTEDCRS"})) {
        result.Kind = DescribesNZTM(r, *system, result.Datum) ? pskNZTM : pskOther;
        if (result.Name.isEmpty()) {
            const TWktNode* conversion = r.Child(*system, {"CONVERSION"});
            const TWktNode* method = conversion ? r.Child(*conversion, {"METHOD", "PROJECTION"})
                                                : r.Child(*system, {"PROJECTION"});
            result.Name = method ? TWktReader::Name(*method) : QString();
        }
        return result;
    }
    if (TWktReader::Is(*system, {"GEOGCS", "GEOGCRS", "GEOGRAPHICCRS", "GEODCRS", "GEODETICCRS"})) {
        // Latitude and longitude in degrees; a geodetic system on Cartesian
        // axes is geocentric.
        result.Kind = pskLatLon;
        if (const TWktNode* cs = r.Child(*system, {"CS"}))
            if (Folded(TWktReader::Name(*cs)) != QLatin1String("ELLIPSOIDAL"))
                result.Kind = pskOther;
        for (double factor : r.AxisUnitFactors(*system, {"UNIT", "ANGLEUNIT"}))
            if (!Near(factor / DegreeInRadians, 1, 1e-9))
                result.Kind = pskOther;
        return result;
    }
    // Geocentric, vertical, local and engineering systems.
    result.Kind = pskOther;
    return result;
}

TPrjSystem PrjSystemOf(const QString& ShpFileName)
{
    // A ".prj" is a line or two; anything far larger is not one.
    constexpr qint64 MaxPrjSize = 1 << 20;
    QFile file(FindCompanionFile(ShpFileName, QStringLiteral(".prj")));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(MaxPrjSize + 1);
    if (bytes.size() > MaxPrjSize)
        return {};
    return DescribePrjSystem(QString::fromUtf8(bytes));
}

QString FindDatum(const QString& Text)
{
    static const QString kOpening = QStringLiteral("DATUM[\"");
    TForwardFinder quotes(Text, QLatin1Char('"'));
    TForwardFinder newlines(Text, QLatin1Char('\n'));
    for (qsizetype i = Text.indexOf(kOpening); i >= 0; i = Text.indexOf(kOpening, i + 1)) {
        // One or more characters of a line, then the closing quotation mark;
        // the first of them may itself be a quotation mark.
        const qsizetype first = i + kOpening.size();
        if (first >= Text.size())
            break;
        const qsizetype close = quotes.From(first + 1);
        if (close < 0)
            break; // no later opening can be closed either
        const qsizetype newline = newlines.From(first);
        if (newline >= 0 && newline < close)
            continue;
        return Text.mid(first, close - first);
    }
    throw Exception(QStringLiteral("Datum not found"));
}

QString GetDatum(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FileName), file.errorString()));
    return FindDatum(QString::fromUtf8(file.readAll()));
}

} // namespace trv
