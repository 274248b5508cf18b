// Outside the reading step (and the tests) nothing sets a DOM's content or
// makes a stream reader of its own, so no reader of outside XML can miss the
// step. The rule is checked over the code with comments and literals taken
// out: the stream reader's class may be named only as a reference (what
// TXmlStream::Reader hands out) or to reach its members, its headers and
// the umbrella headers that bring it are not included, and nothing names
// setContent.
#include "TestSourceTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Tells a digit separator from the start of a character literal in CodeOnly. The null character
// passed at the end of the text gives false.
bool IsIdentifierChar(QChar C)
{
    return C.isLetterOrNumber() || C == QLatin1Char('_');
}

// Source with every comment, string and character literal blanked (line
// breaks kept), so that none hides a use or makes one up.
QString CodeOnly(const QString& Source)
{
    // Characters are replaced, never removed, so an offset in the result is the same offset in the
    // source. ReadsPastTheStep relies on this when it counts lines and compares both texts.
    QString Out = Source;
    const qsizetype Size = Source.size();
    const auto Blank = [&](qsizetype From, qsizetype To) {
        for (qsizetype K = From; K < To && K < Size; ++K)
            if (Out[K] != QLatin1Char('\n'))
                Out[K] = QLatin1Char(' ');
    };
    qsizetype I = 0;
    while (I < Size) {
        const QChar C = Source[I];
        const QChar Next = I + 1 < Size ? Source[I + 1] : QChar();
        // Stays -1 when the comment or literal has no end; the rest of the text is then blanked.
        qsizetype End = -1;
        if (C == QLatin1Char('/') && Next == QLatin1Char('/')) {
            End = Source.indexOf(QLatin1Char('\n'), I);
        } else if (C == QLatin1Char('/') && Next == QLatin1Char('*')) {
            End = Source.indexOf(QLatin1String("*/"), I + 2);
            End = End < 0 ? -1 : End + 2;
        } else if (C == QLatin1Char('"') && I > 0 && Source[I - 1] == QLatin1Char('R')) {
            // A raw string ends only at its own delimiter: for R"x(...)x" the text between quote
            // and bracket is x, so Close is )x" and quotes inside do not end it. Without an
            // opening bracket End stays -1 and Close is not used.
            const qsizetype Open = Source.indexOf(QLatin1Char('('), I);
            const QString Close = QLatin1Char(')') + Source.mid(I + 1, Open - I - 1) + QLatin1Char('"');
            End = Open < 0 ? -1 : Source.indexOf(Close, Open);
            End = End < 0 ? -1 : End + Close.size();
        } else if (C == QLatin1Char('"') || (C == QLatin1Char('\'') &&
                                             !(I > 0 && Source[I - 1].isDigit() && IsIdentifierChar(Next)))) {
            // An apostrophe between a digit and an identifier character, as in 1'000'000, does not
            // get here: it is a digit separator. A backslash skips the character after it, so an
            // escaped quote does not end the literal. That skip can jump past the end of the text,
            // hence the min below. An unclosed literal stops at the line break.
            End = I + 1;
            while (End < Size && Source[End] != C && Source[End] != QLatin1Char('\n'))
                End += Source[End] == QLatin1Char('\\') ? 2 : 1;
            End = std::min(End + 1, Size);
        } else {
            ++I;
            continue;
        }
        if (End < 0)
            End = Size;
        Blank(I, End);
        I = End;
    }
    return Out;
}

// What in File's text reads XML past the step, one line each.
QStringList ReadsPastTheStep(const QString& File, const QString& Text)
{
    static const QRegularExpression Include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]*)[>"])"),
                                            QRegularExpression::MultilineOption);
    // The name must be the whole last part of the path. "QtCore/QXmlStreamReader" is caught and so
    // is "QtCore" alone, but "QtCore/qglobal.h" is not.
    static const QRegularExpression ReaderHeader(
        QStringLiteral(R"((^|/)(QXmlStreamReader|qxmlstream\.h|QtXml|QtCore|QtCore5Compat|QXmlSimpleReader|)"
                       R"(QXmlInputSource|qxml\.h)$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Word boundaries keep longer names out, so setContentsMargins is not taken for setContent.
    static const QRegularExpression Named(
        QStringLiteral(R"(\b(QXmlStreamReader|QXmlSimpleReader|QXmlInputSource|setContent)\b)"));
    // What may follow the stream reader's name: "&" (not "&&") or "::" and
    // a member.
    static const QRegularExpression Allowed(QStringLiteral(R"(\s*(&(?!&)|::\s*(?!QXmlStreamReader\b)\w))"));
    const QString Code = CodeOnly(Text);
    QStringList Found;
    const auto Line = [&](qsizetype At) { return Text.left(At).count(QLatin1Char('\n')) + 1; };
    // Searches Text and not Code, because a header name in quotes is blanked there like any
    // literal. Whether the directive is real shows in Code, where the "#" of one inside a comment
    // is gone.
    for (auto M = Include.globalMatch(Text); M.hasNext();) {
        const QRegularExpressionMatch Match = M.next();
        // A line that is code (not inside a comment) that includes a reader.
        if (Code.mid(Match.capturedStart(), Match.capturedLength()).contains(QLatin1Char('#')) &&
            ReaderHeader.match(Match.captured(1).trimmed()).hasMatch())
            Found << QStringLiteral("%1:%2: includes %3")
                         .arg(File)
                         .arg(Line(Match.capturedStart()))
                         .arg(Match.captured(1));
    }
    for (auto M = Named.globalMatch(Code); M.hasNext();) {
        const QRegularExpressionMatch Match = M.next();
        // Only the stream reader has permitted uses; the other names are always reported. The
        // match is anchored right behind the name, as a "&" further along the line must not excuse
        // a declaration: in "QXmlStreamReader Reader(Text);" a plain name follows, so it is
        // reported.
        if (Match.captured(1) == QLatin1String("QXmlStreamReader") &&
            Allowed
                .match(Code, Match.capturedEnd(), QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch())
            continue;
        Found << QStringLiteral("%1:%2: names %3")
                     .arg(File)
                     .arg(Line(Match.capturedStart()))
                     .arg(Match.captured(1));
    }
    return Found;
}

struct OffendingRow
{
    const char* Name;
    const char* Code;
};

// Each of these reads XML past the step and is caught.
const OffendingRow OffendingRows[] = {
    {"a stream reader on the stack", "QXmlStreamReader Reader(Text);"},
    {"one made by new", "auto* R = new QXmlStreamReader;"},
    {"one made by new with braces", "auto* R = new QXmlStreamReader{Text};"},
    {"an alias of the class", "using Reader = QXmlStreamReader;\nReader R(Text);"},
    {"a typedef of the class", "typedef QXmlStreamReader R;"},
    {"a declaration over two lines", "const auto X = 1; QXmlStreamReader\n    Reader(Text);"},
    {"a pointer", "std::unique_ptr<QXmlStreamReader> R;"},
    {"a template argument", "std::optional<QXmlStreamReader> R;"},
    {"a qualified constructor", "QXmlStreamReader::QXmlStreamReader"},
    {"a DOM's content set", "Doc.setContent(Text);"},
    {"a DOM's content set over two lines", "Doc.setContent\n(Text);"},
    {"a member pointer to setContent", "auto F = &QDomDocument::setContent;"},
    {"the header included", "#include <QXmlStreamReader>"},
    {"the header included by path", "#include <QtCore/QXmlStreamReader>"},
    {"the stream header", "#  include \"qxmlstream.h\""},
    {"the Xml module's umbrella", "#include <QtXml>"},
    {"the Core module's umbrella", "#include <QtCore>"},
    {"the old reader", "QXmlSimpleReader R;"},
};

TEST(XmlReadingStep, CatchesEveryWayPastTheStep)
{
    // Each row is scanned as a file of its own, so a row that slips through cannot hide behind
    // another one's finding.
    for (const OffendingRow& Row : OffendingRows)
        EXPECT_FALSE(ReadsPastTheStep("a.cpp", QString::fromUtf8(Row.Code)).isEmpty()) << Row.Name;
}

TEST(XmlReadingStep, LetsTheStepsUsersBe)
{
    // The counterpart of the rows above: references, members, harmless headers, a longer name, and
    // forbidden names inside comments and literals. The last row mixes digit separators with a
    // quote as a character literal, which would throw the scanner off if either were misread.
    const char* const Sound[] = {
        "QXmlStreamReader& Xml = Stream.Reader();",
        "void Read(const QXmlStreamReader &Reader);",
        "case QXmlStreamReader::StartElement:",
        "if (Xml.tokenType() == QXmlStreamReader :: EndElement)",
        "#include <QDomDocument>\n#include <QtCore/qglobal.h>",
        "layout->setContentsMargins(0, 0, 0, 0);",
        "// Doc.setContent(Text) would miss the step.\n/* QXmlStreamReader R; */",
        "const char* Why = \"QXmlStreamReader R; setContent(\";",
        "const char* Raw = R\"x(QXmlStreamReader R; \"setContent\")x\";",
        "const int Big = 1'000'000; const char C = '\"'; QXmlStreamReader& R = S.Reader();",
    };
    for (const char* Code : Sound)
        EXPECT_EQ(ReadsPastTheStep("a.cpp", QString::fromUtf8(Code)), QStringList()) << Code;
}

TEST(XmlReadingStep, IsTheOnlyReaderInTheSourceTree)
{
    const QString Root = QDir(trvtest::SourceDir()).canonicalPath();
    // Confirms the root before scanning. It is also one of the files exempted below, so moving it
    // stops the test here until the exemption is changed too.
    ASSERT_TRUE(QFileInfo::exists(Root + "/core/foundation/text/trvXml.cpp")) << Root.toStdString();
    QStringList Found;
    int Scanned = 0;
    const QStringList Top = QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& Dir : Top) {
        // Applies to top-level directories only; a directory of such a name further down is
        // scanned.
        if (Dir.startsWith("build") || Dir.startsWith("."))
            continue;
        QDirIterator It(Root + "/" + Dir, {"*.cpp", "*.h", "*.hpp", "*.cc", "*.cxx", "*.inl"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Path = It.next();
            const QString Relative = QDir(Root).relativeFilePath(Path);
            // The dot at the end limits the exemption to the files named trvXml themselves, not to
            // others whose names merely begin that way.
            if (Relative.startsWith("core/foundation/text/trvXml.") || Relative.contains("/tests/"))
                continue;
            QFile F(Path);
            // A file that cannot be opened ends the test as a failure, since skipping it would
            // leave its content unchecked.
            ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
            ++Scanned;
            Found << ReadsPastTheStep(Relative, QString::fromUtf8(F.readAll()));
        }
    }
    // A scan that met no files would find nothing wrong and pass, so a minimum number of files is
    // required as well.
    EXPECT_GT(Scanned, 100) << "the source tree was not found";
    EXPECT_TRUE(Found.isEmpty()) << "XML read past trv::XmlParseDocument, XmlParseText, XmlLoadDocument, "
                                    "trv::TXmlStream or trv::TXmlPiecewiseReader:\n"
                                 << Found.join('\n').toStdString();
}

} // namespace
