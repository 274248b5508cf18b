#include "trvXml.h"

#include "trvString.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace trv {

namespace {

const QString NodeNotInitialized = QStringLiteral("Node has not been initialized");

void CheckInitialized(const QDomNode& Node)
{
    if (Node.isNull())
        throw Exception(NodeNotInitialized);
}

// The index of the first child named Name, or -1.
int32_t ChildIndexByName(const QDomNode& Node, const QString& Name)
{
    const QDomNodeList Children = Node.childNodes();
    for (int I = 0; I < Children.count(); ++I)
        if (Children.item(I).nodeName() == Name)
            return I;
    return -1;
}

QDomDocument OwnerDocument(const QDomNode& Node)
{
    return Node.isDocument() ? Node.toDocument() : Node.ownerDocument();
}

QString NodeText(const QDomNode& Node)
{
    return Node.isElement() ? Node.toElement().text() : Node.nodeValue();
}

void SetNodeText(QDomNode Node, const QString& Text)
{
    if (!Node.isElement()) {
        Node.setNodeValue(Text);
        return;
    }
    while (Node.hasChildNodes())
        Node.removeChild(Node.firstChild());
    Node.appendChild(OwnerDocument(Node).createTextNode(Text));
}

QDomNode AppendElement(const QDomNode& Node, const QString& Name)
{
    QDomNode Parent = Node;
    return Parent.appendChild(OwnerDocument(Node).createElement(Name));
}

// Stands in, with four hexadecimal digits, for a character XML cannot hold.
constexpr char16_t XmlHeldCharMark = 0xE000;

bool XmlCannotHold(const QString& Text, qsizetype I)
{
    const char16_t C = Text[I].unicode();
    if (C < 0x20)
        return C != 0x09 && C != 0x0A && C != 0x0D;
    if (C == XmlHeldCharMark || C == 0xFFFE || C == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(C))
        return I + 1 >= Text.size() || !Text[I + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(C))
        return I == 0 || !Text[I - 1].isHighSurrogate();
    return false;
}

} // namespace

QString XmlHoldChars(const QString& Text)
{
    qsizetype First = 0;
    while (First < Text.size() && !XmlCannotHold(Text, First))
        ++First;
    if (First == Text.size())
        return Text;
    QString Out = Text.left(First);
    for (qsizetype I = First; I < Text.size(); ++I) {
        if (XmlCannotHold(Text, I))
            Out += QChar(XmlHeldCharMark) + QString::asprintf("%04X", unsigned(Text[I].unicode()));
        else
            Out += Text[I];
    }
    return Out;
}

namespace {

int XmlHeldHexDigit(QChar C)
{
    const char16_t U = C.unicode();
    if (U >= '0' && U <= '9')
        return U - '0';
    if (U >= 'A' && U <= 'F')
        return U - 'A' + 10;
    return -1;
}

QString XmlReleaseChars(const QString& Text)
{
    if (!Text.contains(QChar(XmlHeldCharMark)))
        return Text;
    QString Out;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I].unicode() == XmlHeldCharMark && I + 4 < Text.size()) {
            int Code = 0;
            bool Hex = true;
            for (qsizetype K = 1; K <= 4 && Hex; ++K) {
                const int D = XmlHeldHexDigit(Text[I + K]);
                Hex = D >= 0;
                Code = Code * 16 + D;
            }
            if (Hex) {
                Out += QChar(char16_t(Code));
                I += 4;
                continue;
            }
        }
        Out += Text[I];
    }
    return Out;
}

void XmlWriteText(QXmlStreamWriter& W, const QString& Text)
{
    // A raw carriage return would read back as a line feed.
    const QStringList Lines = XmlHoldChars(Text).split(QLatin1Char('\r'));
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        if (I > 0)
            W.writeEntityReference(QStringLiteral("#13"));
        if (!Lines[I].isEmpty())
            W.writeCharacters(Lines[I]);
    }
}

// Writes the node; true when it is an element whose children come next.
bool XmlWriteNodeStart(QXmlStreamWriter& W, const QDomNode& Node)
{
    switch (Node.nodeType()) {
    case QDomNode::ElementNode: {
        W.writeStartElement(Node.nodeName());
        const QDomNamedNodeMap Map = Node.attributes();
        std::vector<std::pair<QString, QString>> Attributes;
        for (int I = 0; I < Map.count(); ++I)
            Attributes.emplace_back(Map.item(I).nodeName(), Map.item(I).nodeValue());
        std::sort(Attributes.begin(), Attributes.end());
        for (const auto& [Name, Value] : Attributes)
            W.writeAttribute(Name, XmlHoldChars(Value));
        return Node.hasChildNodes();
    }
    case QDomNode::TextNode:
        XmlWriteText(W, Node.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        W.writeCDATA(XmlHoldChars(Node.nodeValue()));
        break;
    case QDomNode::CommentNode:
        W.writeComment(XmlHoldChars(Node.nodeValue()));
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction Pi = Node.toProcessingInstruction();
        W.writeProcessingInstruction(Pi.target(), Pi.data());
        break;
    }
    case QDomNode::EntityReferenceNode:
        W.writeEntityReference(Node.nodeName());
        break;
    default:
        break; // document types and the like: nothing this system writes
    }
    return false;
}

// The encoding an XML declaration at the start of Data names; empty without
// one.
QByteArray XmlDeclaredEncoding(const QByteArray& Data)
{
    if (!Data.startsWith("<?xml"))
        return {};
    const qsizetype End = Data.indexOf("?>");
    if (End < 0)
        return {};
    static const QRegularExpression Encoding(
        QStringLiteral(R"(\sencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1)"));
    const QRegularExpressionMatch Match = Encoding.match(QString::fromLatin1(Data.left(End)));
    return Match.hasMatch() ? Match.captured(2).toLatin1() : QByteArray();
}

QString DocErrorText(const QString& Source, const QString& Error, qint64 Line, qint64 Column)
{
    return QStringLiteral("%1: %2 (line %3, column %4)").arg(Source, Error).arg(Line).arg(Column);
}

// Line and column (from 1) of Text[Index], as the reader counts them.
std::pair<qint64, qint64> TextPlace(const QString& Text, qsizetype Index)
{
    qint64 Line = 1;
    qsizetype LineStart = 0;
    for (qsizetype I = 0; I < Index; ++I) {
        if (Text[I] == QLatin1Char('\n')) {
            ++Line;
            LineStart = I + 1;
        }
    }
    return {Line, Index - LineStart + 1};
}

// "line L, column C" of Text[Index].
QString TextPlaceText(const QString& Text, qsizetype Index)
{
    const auto [Line, Column] = TextPlace(Text, Index);
    return QStringLiteral("line %1, column %2").arg(Line).arg(Column);
}

EXmlDocRefused NodeBudgetRefusal(const QString& Source, int32_t MaxNodes, const QString& Where)
{
    return EXmlDocRefused(QStringLiteral("%1 is not read: it has more than %2 elements, attributes and other "
                                         "nodes, the most one document may have (%3)")
                              .arg(Source)
                              .arg(MaxNodes)
                              .arg(Where));
}

// The checks the header lists, over a text that may come in pieces. Each
// piece is checked as far as it goes before the next is taken: the search
// for entity declarations over it, then one pass over the markup up to the
// last construct the text so far holds whole, then Qt's stream reader over
// what that pass let through. So a document that passes a limit is refused
// at the piece where it does; a text handed in whole is one last piece,
// checked in the order the header gives.
//
// The pass over the markup refuses an internal subset of the document type
// declaration, a tag of more than XmlMaxAttributes attributes and more
// nodes than the budget, before the reader reads any of it. Comments,
// processing instructions and CDATA sections are stepped over as the reader
// steps over them; in a tag every "=" outside a quoted value counts, which
// is the number of attributes the reader finds there in a well-formed tag.
// Where this pass and the reader would split a text differently, the text
// is not well-formed before that point and the reader stops there. The
// nodes counted here are the stream's but for text and entity references,
// so a document refused here is refused by the stream too, only sooner: a
// megabyte of empty elements under a budget of a thousand is refused after
// its first kilobytes.
//
// The stream reads as the parse that follows reads (without namespace
// processing); a fault it meets refuses the document with that fault, so
// the parse only ever reads what was read here to the end. Qt's reader
// gives the same tokens whether its text comes in pieces or whole.
class TXmlTextCheck
{
public:
    TXmlTextCheck(const QString& Source, const TXmlLimits& Limits) : FSource(Source), FLimits(Limits)
    {
        FReader.setNamespaceProcessing(false);
        // Text, read as UTF-8 whatever encoding the declaration names: the
        // reader is handed the UTF-8 the build reads again (XmlBuildChecked).
        FReader.addData(QString());
    }

    // Last: no piece follows.
    void Add(const QString& Piece, bool Last)
    {
        const qsizetype Searched = FText.size();
        // A text handed in whole is shared, not copied.
        if (FText.isEmpty())
            FText = Piece;
        else
            FText += Piece;
        // The declaration's keyword may begin at the end of the last piece.
        const qsizetype From = std::max<qsizetype>(0, Searched - (EntityDeclaration.size() - 1));
        if (FText.indexOf(EntityDeclaration, From) >= 0)
            throw EXmlDocRefused(
                QStringLiteral(
                    "%1 is not read: it declares entities (\"<!ENTITY\"), which could make it any size")
                    .arg(FSource));
        CheckMarkup(Last);
        ReadStream(Last);
    }

    const QString& Text() const { return FText; }
    // The text the stream read, in UTF-8: all of it once the last piece
    // passed.
    const QByteArray& Utf8() const { return FUtf8; }

private:
    static constexpr QLatin1String EntityDeclaration{"<!ENTITY"};
    // The longest start of a construct the pass tells apart: "<![CDATA[".
    static constexpr qsizetype LongestStart = 9;

    enum TMarkupState
    {
        msOutside,  // between constructs, at FAt
        msSkipping, // in a comment, section or instruction, looking for FSkipEnd from FSkipFrom
        msInTag     // in a tag, at FAt
    };

    // All text before this the pass has let through.
    qsizetype Checked() const { return FState == msOutside ? FAt : FConstructStart; }

    void CountMarkup(int64_t Made, qsizetype At)
    {
        FMarkupNodes += Made;
        if (FMarkupNodes > FLimits.MaxNodes)
            throw NodeBudgetRefusal(FSource, FLimits.MaxNodes, TextPlaceText(FText, At));
    }

    void StartSkipping(QLatin1String Start, QLatin1String End)
    {
        CountMarkup(1, FConstructStart);
        FSkipFrom = FConstructStart + Start.size();
        FSkipEnd = End;
        FState = msSkipping;
    }

    void CheckMarkup(bool Last)
    {
        const qsizetype Size = FText.size();
        for (;;) {
            if (FState == msOutside) {
                const qsizetype Lt = FText.indexOf(QLatin1Char('<'), FAt);
                if (Lt < 0) {
                    FAt = Size;
                    return;
                }
                FAt = Lt;
                if (!Last && Size - Lt < LongestStart)
                    return;
                const QStringView Rest = QStringView(FText).mid(Lt);
                FConstructStart = Lt;
                if (Rest.startsWith(QLatin1String("<!--"))) {
                    StartSkipping(QLatin1String("<!--"), QLatin1String("-->"));
                } else if (Rest.startsWith(QLatin1String("<![CDATA["))) {
                    StartSkipping(QLatin1String("<![CDATA["), QLatin1String("]]>"));
                } else if (Rest.startsWith(QLatin1String("<?"))) {
                    StartSkipping(QLatin1String("<?"), QLatin1String("?>"));
                } else {
                    FDoctype = Rest.startsWith(QLatin1String("<!DOCTYPE"));
                    FStartTag = !FDoctype && !Rest.startsWith(QLatin1String("</"));
                    if (FStartTag)
                        CountMarkup(1, Lt);
                    FEquals = 0;
                    FQuote = QChar();
                    FAt = Lt + 1;
                    FState = msInTag;
                }
            } else if (FState == msSkipping) {
                const qsizetype At = FText.indexOf(FSkipEnd, FSkipFrom);
                if (At < 0) {
                    if (!Last) {
                        // The end marker may begin in what is already here.
                        FSkipFrom = std::max(FSkipFrom, Size - (FSkipEnd.size() - 1));
                        return;
                    }
                    FAt = Size;
                    FState = msOutside;
                    return;
                }
                FAt = At + FSkipEnd.size();
                FState = msOutside;
            } else {
                ReadTag(Size);
                if (FState == msInTag) {
                    if (!Last)
                        return;
                    FState = msOutside;
                    return;
                }
            }
        }
    }

    // Reads the tag on from FAt; leaves msInTag past its ">".
    void ReadTag(qsizetype Size)
    {
        for (; FAt < Size; ++FAt) {
            const QChar C = FText[FAt];
            if (!FQuote.isNull()) {
                if (C == FQuote)
                    FQuote = QChar();
            } else if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
                FQuote = C;
            } else if (C == QLatin1Char('>')) {
                ++FAt;
                FState = msOutside;
                return;
            } else if (C == QLatin1Char('[') && FDoctype) {
                throw EXmlDocRefused(
                    QStringLiteral("%1 is not read: its document type declaration has an internal subset "
                                   "(\"[\" at %2), whose declarations could make it any size")
                        .arg(FSource, TextPlaceText(FText, FAt)));
            } else if (C == QLatin1Char('=') && FStartTag) {
                if (++FEquals > XmlMaxAttributes)
                    throw EXmlDocRefused(
                        QStringLiteral("%1 is not read: an element has more than %2 attributes (%3)")
                            .arg(FSource)
                            .arg(XmlMaxAttributes)
                            .arg(TextPlaceText(FText, FConstructStart)));
                CountMarkup(1, FConstructStart);
            }
        }
    }

    void CountStream(int64_t Made)
    {
        FStreamNodes += Made;
        if (FStreamNodes > FLimits.MaxNodes)
            throw NodeBudgetRefusal(
                FSource, FLimits.MaxNodes,
                QStringLiteral("line %1, column %2").arg(FReader.lineNumber()).arg(FReader.columnNumber()));
    }

    void ReadStream(bool Last)
    {
        const qsizetype Through = Checked();
        if (Through > FFed) {
            // Qt's reader tells the end of the document at the end of what it
            // has once the root element is closed, then, asked again, that
            // it waits for more; given more, it reads on (a comment, or
            // content that may not follow the root).
            if (FEnded)
                FReader.readNext();
            FEnded = false;
            const QByteArray Bytes = QStringView(FText).mid(FFed, Through - FFed).toUtf8();
            FUtf8 += Bytes;
            FReader.addData(Bytes);
            FFed = Through;
        } else if (FEnded) {
            return;
        }
        for (;;) {
            switch (FReader.readNext()) {
            case QXmlStreamReader::Invalid:
                // The reader waits for what the pass has not let through yet.
                if (FReader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !Last)
                    return;
                throw EXmlDocError(DocErrorText(FSource, FReader.errorString(), FReader.lineNumber(),
                                                FReader.columnNumber()));
            case QXmlStreamReader::EndDocument:
                FEnded = true;
                return;
            case QXmlStreamReader::StartDocument:
                // The DOM keeps the XML declaration as an instruction.
                if (!FReader.documentVersion().isEmpty())
                    CountStream(1);
                break;
            case QXmlStreamReader::StartElement:
                if (++FDepth > FLimits.MaxDepth)
                    throw EXmlDocRefused(
                        QStringLiteral("%1 is not read: its elements nest deeper than %2 levels "
                                       "(line %3, column %4)")
                            .arg(FSource)
                            .arg(FLimits.MaxDepth)
                            .arg(FReader.lineNumber())
                            .arg(FReader.columnNumber()));
                CountStream(1 + FReader.attributes().size());
                break;
            case QXmlStreamReader::EndElement:
                --FDepth;
                break;
            case QXmlStreamReader::Characters:
                // White space alone between elements builds no node.
                if (FReader.isCDATA() || !FReader.isWhitespace())
                    CountStream(1);
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            // A reference to an entity nothing declared, let through under a
            // declaration naming an external subset: the DOM keeps each.
            case QXmlStreamReader::EntityReference:
                CountStream(1);
                break;
            default:
                break;
            }
        }
    }

    QString FSource;
    TXmlLimits FLimits;
    QString FText;

    TMarkupState FState = msOutside;
    qsizetype FAt = 0;
    qsizetype FConstructStart = 0; // the "<" of the construct the pass is in
    qsizetype FSkipFrom = 0;
    QLatin1String FSkipEnd;
    bool FDoctype = false;
    bool FStartTag = false;
    int32_t FEquals = 0;
    QChar FQuote;
    int64_t FMarkupNodes = 0;

    QXmlStreamReader FReader;
    QByteArray FUtf8;
    qsizetype FFed = 0;  // the text handed to the reader
    bool FEnded = false; // the reader told the end of the document
    int32_t FDepth = 0;
    int64_t FStreamNodes = 0;
};

// Refuses Text as the header says, expanding and building nothing.
void XmlCheckText(const QString& Text, const QString& Source, const TXmlLimits& Limits)
{
    TXmlTextCheck(Source, Limits).Add(Text, true);
}

const QString& XmlCheckedText(const QString& Text, const QString& Source, const TXmlLimits& Limits)
{
    XmlCheckText(Text, Source, Limits);
    return Text;
}

// The decoder the step reads a document with, chosen from its first bytes
// Head: by the byte order mark (or the UTF-16 or UTF-32 form of a first
// "<"), else by the encoding the XML declaration names, else UTF-8. None
// while more bytes could change the choice; Whole: Head is all there is.
std::optional<QStringDecoder> XmlChooseDecoder(const QByteArray& Head, bool Whole, const QString& Source)
{
    // A byte order mark or first "<" is told by four bytes at most.
    if (!Whole && Head.size() < 4)
        return std::nullopt;
    if (const std::optional<QStringConverter::Encoding> Found = QStringConverter::encodingForData(Head, u'<'))
        return QStringDecoder(*Found);
    if (!Whole && (Head.size() < 5 || (Head.startsWith("<?xml") && !Head.contains("?>"))))
        return std::nullopt;
    const QByteArray Declared = XmlDeclaredEncoding(Head);
    QStringDecoder Decoder =
        Declared.isEmpty() ? QStringDecoder(QStringConverter::Utf8) : QStringDecoder(Declared.constData());
    if (!Decoder.isValid())
        throw EXmlDocError(
            QStringLiteral("%1: Encoding %2 is unsupported").arg(Source, QString::fromLatin1(Declared)));
    return Decoder;
}

// Decodes the next bytes of a document.
QString XmlDecodeNext(QStringDecoder& Decoder, QByteArrayView Bytes, const QString& Source)
{
    QString Text = Decoder.decode(Bytes);
    if (Decoder.hasError())
        throw EXmlDocError(QStringLiteral("%1: Encountered incorrectly encoded content.").arg(Source));
    return Text;
}

// The document of a text that passed the check, read from the UTF-8 the
// check made of it (as Qt's reader makes from text) rather than made again.
QDomDocument XmlBuildChecked(const TXmlTextCheck& Check, const QString& Source)
{
    QXmlStreamReader Reader;
    Reader.setNamespaceProcessing(false);
    Reader.addData(QString());
    Reader.addData(Check.Utf8());
    QDomDocument Doc;
    QString Error;
    int Line = 0;
    int Column = 0;
    if (!Doc.setContent(&Reader, false, &Error, &Line, &Column))
        throw EXmlDocError(DocErrorText(Source, Error, Line, Column));
    XmlRestoreHeldChars(Doc);
    return Doc;
}

} // namespace

// ---------------------------------------------------------------------------
// The reading step

QString XmlDecode(const QByteArray& Data, const QString& Source)
{
    QStringDecoder Decoder = *XmlChooseDecoder(Data, true, Source);
    return XmlDecodeNext(Decoder, Data, Source);
}

class TXmlPiecewiseReader::TState
{
public:
    TState(const QString& Source, const TXmlLimits& Limits) : Source(Source), Check(Source, Limits) {}

    QString Source;
    TXmlTextCheck Check;
    QByteArray Head; // the first bytes, held until they choose the decoder
    std::optional<QStringDecoder> Decoder;
};

TXmlPiecewiseReader::TXmlPiecewiseReader(const QString& Source, const TXmlLimits& Limits)
    : F(std::make_unique<TState>(Source, Limits))
{}

TXmlPiecewiseReader::~TXmlPiecewiseReader() = default;

void TXmlPiecewiseReader::Add(QByteArrayView Bytes)
{
    if (!F->Decoder) {
        F->Head += Bytes;
        F->Decoder = XmlChooseDecoder(F->Head, false, F->Source);
        if (!F->Decoder)
            return;
        Bytes = F->Head;
    }
    F->Check.Add(XmlDecodeNext(*F->Decoder, Bytes, F->Source), false);
}

QDomDocument TXmlPiecewiseReader::Document()
{
    QString Rest;
    if (!F->Decoder) {
        F->Decoder = XmlChooseDecoder(F->Head, true, F->Source);
        Rest = XmlDecodeNext(*F->Decoder, F->Head, F->Source);
    }
    F->Check.Add(Rest, true);
    return XmlBuildChecked(F->Check, F->Source);
}

const QString& TXmlPiecewiseReader::Text() const
{
    return F->Check.Text();
}

TXmlStream::TXmlStream(const QByteArray& Data, const QString& Source, const TXmlLimits& Limits)
    : TXmlStream(XmlDecode(Data, Source), Source, Limits)
{}

TXmlStream::TXmlStream(const QString& Text, const QString& Source, const TXmlLimits& Limits)
    : FSource(Source), FReader(XmlCheckedText(Text, Source, Limits))
{
    FReader.setNamespaceProcessing(false);
}

void TXmlStream::RaiseError() const
{
    if (FReader.hasError())
        throw EXmlDocError(
            DocErrorText(FSource, FReader.errorString(), FReader.lineNumber(), FReader.columnNumber()));
}

void TXmlStream::ForEachRootChild(const QString& Name,
                                  const std::function<void(const QXmlStreamAttributes&)>& Element,
                                  const std::function<void(qint64 Line)>& Misplaced)
{
    int Depth = 0;
    while (!FReader.atEnd()) {
        switch (FReader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++Depth;
            if (FReader.qualifiedName() != Name)
                break;
            if (Depth == 2)
                Element(FReader.attributes());
            else
                Misplaced(FReader.lineNumber());
            break;
        case QXmlStreamReader::EndElement:
            --Depth;
            break;
        default:
            break;
        }
    }
    RaiseError();
}

QDomDocument XmlParseText(const QString& Text, const QString& Source, const TXmlLimits& Limits)
{
    TXmlTextCheck Check(Source, Limits);
    Check.Add(Text, true);
    return XmlBuildChecked(Check, Source);
}

QDomDocument XmlParseDocument(const QByteArray& Data, const QString& Source, const TXmlLimits& Limits)
{
    return XmlParseText(XmlDecode(Data, Source), Source, Limits);
}

// ---------------------------------------------------------------------------
// Routines over DOM nodes

bool XmlHasChild(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    return ChildIndexByName(Node, Name) >= 0;
}

QDomNode XmlGetChild(const QDomNode& Node, const QString& Name)
{
    const QDomNode Child = XmlGetChildEx(Node, Name);
    if (Child.isNull())
        throw Exception(QStringLiteral("Node does not exist"));
    return Child;
}

QDomNode XmlGetChildEx(const QDomNode& Node, const QString& Name)
{
    if (Node.isNull())
        return QDomNode();
    const int32_t Index = ChildIndexByName(Node, Name);
    return Index < 0 ? QDomNode() : Node.childNodes().item(Index);
}

QString XmlGetChildText(const QDomNode& Node, const QString& Name, const QString& Default)
{
    if (Node.isNull() || !XmlHasChild(Node, Name))
        return Default;
    return NodeText(XmlGetChild(Node, Name));
}

QString XmlReadText(const QDomNode& Node)
{
    CheckInitialized(Node);
    return NodeText(Node);
}

QString XmlReadChildText(const QDomNode& Node, const QString& Name)
{
    return XmlReadText(XmlGetChild(Node, Name));
}

QString XmlReadAttribute(const QDomNode& Node, const QString& AttrName)
{
    if (Node.isNull() || !Node.isElement() || !Node.toElement().hasAttribute(AttrName))
        throw Exception(QStringLiteral("Attribute not present"));
    return Node.toElement().attribute(AttrName);
}

QString XmlReadChildAttribute(const QDomNode& Node, const QString& ChildName, const QString& AttrName)
{
    return XmlReadAttribute(XmlGetChild(Node, ChildName), AttrName);
}

void XmlSetAttribute(const QDomNode& Node, const QString& AttrName, const QString& Value)
{
    CheckInitialized(Node);
    QDomElement E = Node.toElement();
    E.setAttribute(AttrName, Value);
}

QDomNode XmlNewChild(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    return AppendElement(Node, Name);
}

QDomNode XmlCreateChild(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    const QDomNode Existing = XmlGetChildEx(Node, Name);
    return Existing.isNull() ? XmlNewChild(Node, Name) : Existing;
}

QDomNode XmlSetChildAttribute(const QDomNode& Node, const QString& ChildName, const QString& AttrName,
                              const QString& AttrValue, bool Reuse)
{
    const QDomNode Child = Reuse ? XmlCreateChild(Node, ChildName) : XmlNewChild(Node, ChildName);
    XmlSetAttribute(Child, AttrName, AttrValue);
    return Child;
}

QDomNode XmlSetChildText(const QDomNode& Node, const QString& ChildName, const QString& Text, bool Reuse)
{
    const QDomNode Child = Reuse ? XmlCreateChild(Node, ChildName) : XmlNewChild(Node, ChildName);
    SetNodeText(Child, Text);
    return Child;
}

int32_t XmlCountChildren(const QDomNode& Node, const QString& Name)
{
    CheckInitialized(Node);
    int32_t N = 0;
    const QDomNodeList Children = Node.childNodes();
    for (int I = 0; I < Children.count(); ++I)
        if (Children.item(I).nodeName() == Name)
            ++N;
    return N;
}

TXmlNodes XmlGetChildren(const QDomNode& Node, const QString& Name)
{
    TXmlNodes Nodes;
    const QDomNodeList Children = Node.childNodes(); // empty for a null node
    for (int I = 0; I < Children.count(); ++I) {
        const QDomNode Child = Children.item(I);
        if (Name == QLatin1String("*") || Child.nodeName() == Name)
            Nodes.push_back(Child);
    }
    return Nodes;
}

QDomElement XmlGetRoot(const QDomDocument& Doc, const QString& Name)
{
    const QDomElement Root = Doc.documentElement();
    if (Root.isNull() || Root.nodeName() != Name)
        throw Exception(QStringLiteral("Root name mismatch"));
    return Root;
}

QDomDocument XmlNewDocument(const QString& RootName)
{
    QDomDocument Doc;
    Doc.appendChild(
        Doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    Doc.appendChild(Doc.createElement(RootName));
    return Doc;
}

QByteArray XmlReadFile(const QString& FileName)
{
    QFile File(FileName);
    if (!File.exists())
        throw EFileNotFoundException(QStringLiteral("File \"%1\" not found").arg(FileName));
    if (!File.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, File.errorString()));
    return File.readAll();
}

QDomDocument XmlLoadDocument(const QString& FileName, const TXmlLimits& Limits)
{
    return XmlParseDocument(XmlReadFile(FileName), FileName, Limits);
}

void XmlSaveDocument(const QDomDocument& Doc, const QString& FileName, TSavedFileMode Mode)
{
    ReplaceFile(FileName, XmlDocumentToBytes(Doc), Mode);
}

QByteArray XmlDocumentToBytes(const QDomDocument& Doc, int Indent)
{
    QByteArray Data;
    {
        QXmlStreamWriter W(&Data);
        W.setAutoFormatting(Indent >= 0);
        W.setAutoFormattingIndent(Indent);
        // Walked without recursion: a document read from outside may nest deep.
        QDomNode Node = Doc.firstChild();
        while (!Node.isNull()) {
            if (XmlWriteNodeStart(W, Node)) {
                Node = Node.firstChild();
                continue;
            }
            if (Node.isElement())
                W.writeEndElement();
            while (!Node.isNull() && Node.nextSibling().isNull()) {
                Node = Node.parentNode();
                if (Node.isNull() || Node.isDocument())
                    Node = QDomNode();
                else
                    W.writeEndElement();
            }
            if (!Node.isNull())
                Node = Node.nextSibling();
        }
    }
    // The writer starts each top-level node on a new line; the declaration
    // must be the very first thing.
    if (Data.startsWith('\n'))
        Data.remove(0, 1);
    if (!Data.endsWith('\n'))
        Data += '\n';
    return Data;
}

QString XmlRestoreHeldChars(const QString& Text)
{
    return XmlReleaseChars(Text);
}

void XmlRestoreHeldChars(const QDomNode& Root)
{
    QDomNode Node = Root;
    while (!Node.isNull()) {
        if (Node.isElement()) {
            const QDomNamedNodeMap Map = Node.attributes();
            for (int I = 0; I < Map.count(); ++I) {
                QDomNode Attribute = Map.item(I);
                const QString Value = Attribute.nodeValue();
                if (Value.contains(QChar(XmlHeldCharMark)))
                    Attribute.setNodeValue(XmlReleaseChars(Value));
            }
        } else if (Node.isCharacterData()) {
            const QString Value = Node.nodeValue();
            if (Value.contains(QChar(XmlHeldCharMark)))
                Node.setNodeValue(XmlReleaseChars(Value));
        }
        if (Node.hasChildNodes()) {
            Node = Node.firstChild();
            continue;
        }
        while (Node != Root && Node.nextSibling().isNull())
            Node = Node.parentNode();
        if (Node == Root)
            break;
        Node = Node.nextSibling();
    }
}

// ---------------------------------------------------------------------------
// ETrevXml

ETrevXml::ETrevXml(TTrevXmlError Error) : Exception(ErrorText(Error)), FError(Error) {}

QString ETrevXml::ErrorText(TTrevXmlError Error)
{
    switch (Error) {
    case txeAttributeDoesNotExist:
        return QStringLiteral("Attribute does not exist");
    case txeChildDoesNotExist:
        return QStringLiteral("Child does not exist");
    case txeInvalidCondition:
        return QStringLiteral("Condition is invalid");
    case txeUnableToSaveXml:
        return QStringLiteral("Unable to save XML content");
    }
    return QStringLiteral("Unknown error");
}

// ---------------------------------------------------------------------------
// TTrevXml

TTrevXml::TTrevXml(const QDomNode& Node) : FNode(Node), FDocument(OwnerDocument(Node)) {}

ITrevXmlPtr TTrevXml::Create(const QString& RootName)
{
    return std::make_shared<TTrevXml>(XmlNewDocument(RootName).documentElement());
}

QString TTrevXml::Name() const
{
    return FNode.nodeName();
}

int32_t TTrevXml::AttributeCount() const
{
    return FNode.attributes().count();
}

int32_t TTrevXml::ChildCount() const
{
    return FNode.childNodes().count();
}

QString TTrevXml::Value() const
{
    return NodeText(FNode);
}

void TTrevXml::SetValue(const QString& Value)
{
    SetNodeText(FNode, Value);
}

QString TTrevXml::GetAttributeValue(const QString& Name) const
{
    if (!HasAttribute(Name)) {
        HandleError(txeAttributeDoesNotExist);
        return QString();
    }
    return FNode.toElement().attribute(Name);
}

void TTrevXml::SetAttributeValue(const QString& Name, const QString& Value)
{
    QDomElement E = FNode.toElement();
    E.setAttribute(Name, Value);
}

void TTrevXml::HandleError(TTrevXmlError Error) const
{
    if (FErrorLevel == txelException)
        throw ETrevXml(Error);
}

ITrevXmlPtr TTrevXml::GetChild(const QString& Name) const
{
    const int32_t Index = IndexOfFirst(txElement, Name);
    if (Index < 0) {
        HandleError(txeChildDoesNotExist);
        return nullptr;
    }
    return GetChildAt(Index);
}

QString TTrevXml::GetChildValue(const QString& Name) const
{
    const ITrevXmlPtr Child = GetChild(Name);
    return Child ? Child->Value() : QString();
}

QString TTrevXml::GetChildValueWithFallback(const QString& Name, const QString& Fallback) const
{
    try {
        const int32_t Index = IndexOfFirst(txElement, Name);
        return Index < 0 ? Fallback : GetChildAt(Index)->Value();
    } catch (...) {
        return Fallback;
    }
}

ITrevXmlPtr TTrevXml::GetChildAt(int32_t Index) const
{
    const QDomNodeList Children = FNode.childNodes();
    if (Index < 0 || Index >= Children.count())
        RaiseListIndexError();
    return std::make_shared<TTrevXml>(Children.item(Index));
}

ITrevXmlPtr TTrevXml::AddChild(const QString& Name)
{
    return std::make_shared<TTrevXml>(AppendElement(FNode, Name));
}

ITrevXmlPtr TTrevXml::AddChildAndSetValue(const QString& Name, const QString& Value)
{
    ITrevXmlPtr Child = AddChild(Name);
    Child->SetValue(Value);
    return Child;
}

ITrevXmlPtr TTrevXml::ForceGetChild(const QString& Name)
{
    const int32_t Index = IndexOfFirst(txElement, Name);
    return Index < 0 ? AddChild(Name) : GetChildAt(Index);
}

int32_t TTrevXml::GetChildrenWithName(const QString& Name, TTrevXmlNodeList& NodeList) const
{
    for (const QDomNode& Child : XmlGetChildren(FNode, Name))
        if (Child.nodeName() == Name)
            NodeList.AddNode(std::make_shared<TTrevXml>(Child));
    return NodeList.Count();
}

std::shared_ptr<IList<ITrevXmlPtr>> TTrevXml::GetChildrenWithNameAsList(const QString& Name) const
{
    auto List = TInterfacedList<ITrevXmlPtr>::Create();
    for (const QDomNode& Child : XmlGetChildren(FNode, Name))
        if (Child.nodeName() == Name)
            List->Add(std::make_shared<TTrevXml>(Child));
    return List;
}

int32_t TTrevXml::CountChildrenWithName(const QString& Name) const
{
    return FNode.isNull() ? 0 : XmlCountChildren(FNode, Name);
}

int32_t TTrevXml::IndexOfFirst(TTrevXmlNodeType NodeType, const QString& WithName) const
{
    if (NodeType == txElement)
        return ChildIndexByName(FNode, WithName);
    const QDomNamedNodeMap Attributes = FNode.attributes();
    for (int I = 0; I < Attributes.count(); ++I)
        if (Attributes.item(I).nodeName() == WithName)
            return I;
    return -1;
}

bool TTrevXml::Verify(const TStringDynArray& Conditions) const
{
    for (const QString& Condition : Conditions) {
        const TStringDynArray Parts = SplitString(Condition, QLatin1Char(':'), true);
        const bool Valid = Parts.size() == 3 &&
                           (Parts[0] == QLatin1String("e") || Parts[0] == QLatin1String("a")) &&
                           (Parts[2] == QLatin1String("1") || Parts[2] == QLatin1String("m") ||
                            Parts[2] == QLatin1String("mr"));
        if (!Valid) {
            HandleError(txeInvalidCondition);
            return false;
        }
        const QString& Name = Parts[1];
        bool Holds = true;
        if (Parts[0] == QLatin1String("a")) {
            Holds = HasAttribute(Name);
        } else if (Parts[2] == QLatin1String("1")) {
            Holds = CountChildrenWithName(Name) == 1;
        } else if (Parts[2] == QLatin1String("mr")) {
            Holds = CountChildrenWithName(Name) >= 1;
        }
        if (!Holds)
            return false;
    }
    return true;
}

bool TTrevXml::HasAttribute(const QString& Name) const
{
    return FNode.isElement() && FNode.toElement().hasAttribute(Name);
}

bool TTrevXml::SaveToFile(const QString& FileName) const
{
    try {
        XmlSaveDocument(Document(), FileName);
        return true;
    } catch (const Exception&) {
        if (FErrorLevel == txelException)
            std::throw_with_nested(ETrevXml(txeUnableToSaveXml));
    }
    return false;
}

// ---------------------------------------------------------------------------
// TTrevXmlNodeList and TTrevXmlFactory

int32_t TTrevXmlNodeList::AddNode(const ITrevXmlPtr& Node)
{
    FNodes.push_back(std::make_unique<TTrevXmlNode>(Node));
    return int32_t(FNodes.size()) - 1;
}

ITrevXmlPtr TTrevXmlNodeList::GetNodeAt(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError();
    return FNodes[std::size_t(Index)]->NodeObject();
}

ITrevXmlPtr TTrevXmlFactory::GetObject(const QDomNode& Node)
{
    return std::make_shared<TTrevXml>(Node);
}

ITrevXmlPtr TTrevXmlFactory::CreateDocument(const QString& RootName)
{
    return TTrevXml::Create(RootName);
}

ITrevXmlPtr TTrevXmlFactory::LoadDocument(const QString& FileName)
{
    return GetObject(XmlLoadDocument(FileName).documentElement());
}

} // namespace trv
