#pragma once

// Short routines over DOM nodes, and ITrevXml, a wrapper around one node with
// an error policy of its own. A null QDomNode stands for "no node". Children
// are the entries of a node's child list, of every kind, in document order;
// names compare exactly.

#include "trvFileReplacer.h"
#include "trvList.h"
#include "trvSysUtils.h"
#include "trvType.h"

#include <QDomDocument>
#include <QDomNode>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <vector>

namespace trv {

// A document that could not be read (not well-formed XML).
class EXmlDocError : public Exception
{
public:
    using Exception::Exception;
};

// Every XML document taken from outside (a file, a package member, a service
// reply, text handed over) is read through one step: XmlParseDocument,
// XmlParseText, XmlLoadDocument, TXmlStream or TXmlPiecewiseReader; nothing
// else in the program sets a DOM's content or makes a stream reader (a test
// of the source tree holds to that: only this unit includes or names the
// stream reader other than as a reference, and only it sets a DOM's
// content). Before anything is expanded or built the step refuses, with
// EXmlDocRefused naming the source and the reason:
// - a document that declares entities (general or parameter "<!ENTITY").
//   Qt's readers expand declared entities bounded per entity but not in
//   total, parameter entities even before the document type declaration is
//   reported, so a few kilobytes grow to gigabytes. No format of ours
//   declares entities, so the text "<!ENTITY" anywhere (in a comment or a
//   CDATA section too) refuses the document: the check is a plain search of
//   the decoded text, linear, and no parse can be led past it. A plain
//   <!DOCTYPE name> without declarations still reads.
// - a document type declaration with an internal subset ("<!DOCTYPE r [").
//   Its attribute defaults cost the reader nothing, but a DOM copies each
//   into every element that takes it. No format of ours declares anything;
//   a <!DOCTYPE r> without a subset, or naming an external one (never
//   fetched), still reads. Under one naming an external subset a reference
//   to an entity nothing declares ("&a;") is no fault: it reads as an empty
//   node of its own, counted as any other below.
// - an element of more than XmlMaxAttributes attributes, counted by one
//   pass over the text before Qt's reader reads the tag.
// - elements nested deeper than the limit's MaxDepth, counted by a stream
//   reader that builds nothing: the DOM's parse grows with the square of the
//   depth and its free recurses once per level. The stream reads as the
//   parse does (without namespace processing), and a fault it meets refuses
//   the document with that fault (EXmlDocError, with line and column).
// - more nodes than the limit's MaxNodes: a DOM node costs a few hundred
//   bytes, an element's first attribute about two kilobytes, so a megabyte
//   of "<a b=''/>" would build 270 MB, of "&a;" 75 MB. The pass over the
//   markup counts start tags, attributes, comments, instructions and CDATA
//   sections and stops at the node past the budget; the stream counts text
//   and entity references as well, so every node the DOM builds is counted
//   before it is built.
// What passes builds no more characters (names, values, text) than its text
// holds, nests at most MaxDepth levels, makes at most MaxNodes nodes, and is
// checked and built in time that grows with its length.
// The bytes are decoded here (byte order mark, else the encoding the XML
// declaration names, else UTF-8), so the check and the parse read one text.
class EXmlDocRefused : public EXmlDocError
{
public:
    using EXmlDocError::EXmlDocError;
};

// Our deepest format nests a handful of levels; a document nesting 256 is
// not one of ours, and the DOM still builds and frees that in a blink.
constexpr int32_t XmlMaxDepth = 256;

// Our formats put a dozen attributes on an element at most. Qt's reader
// compares each attribute of an element with every earlier one, so an
// element of many thousands holds a read for minutes.
constexpr int32_t XmlMaxAttributes = 256;

// The nodes a document read whole may make. The costliest shape, elements
// of one attribute each, builds about 1.2 KB a node: 50,000 of them stay
// near 60 MB and build in a tenth of a second. Our documents make a few
// hundred; a service's listing a few thousand. A reader that streams into
// objects of its own (the places file) sets a budget fitted to those.
constexpr int32_t XmlMaxNodes = 50000;

// What one document may make. Nodes are what a DOM would build: elements,
// attributes, text that is not only white space, CDATA sections, comments,
// processing instructions (the XML declaration among them) and references
// to undeclared entities.
struct TXmlLimits
{
    int32_t MaxDepth = XmlMaxDepth;
    int32_t MaxNodes = XmlMaxNodes;
};

// A stream reader over a document that passed the step: for readers that
// refuse what they read as they go rather than after holding all of it.
class TXmlStream
{
public:
    // Raises EXmlDocError (EXmlDocRefused) as XmlParseDocument does.
    TXmlStream(const QByteArray& Data, const QString& Source, const TXmlLimits& Limits = {});
    // The same over text already decoded.
    TXmlStream(const QString& Text, const QString& Source, const TXmlLimits& Limits = {});
    TXmlStream(const TXmlStream&) = delete;
    TXmlStream& operator=(const TXmlStream&) = delete;

    QXmlStreamReader& Reader() { return FReader; }
    const QString& Source() const { return FSource; }
    // Raises EXmlDocError "Source: error (line L, column C)" when the reader
    // met one.
    void RaiseError() const;
    // Reads the rest of the document, running Element with the attributes
    // of each child of the root element named Name, and Misplaced with the
    // line of each element of that name anywhere else (the root itself, or
    // below the root's children): an entry the reader must tell as not read,
    // since it is in none of its entries and a save of them would drop it.
    // Anything else is stepped over. Both run in document order; then
    // RaiseError. The step read the whole text before handing the stream
    // out, so a text that is not well-formed was refused before either ran.
    void ForEachRootChild(const QString& Name,
                          const std::function<void(const QXmlStreamAttributes&)>& Element,
                          const std::function<void(qint64 Line)>& Misplaced);

private:
    QString FSource;
    QXmlStreamReader FReader;
};

// The reading step over a document that comes in pieces (a package member
// as it unpacks). Each piece is decoded and checked as far as it goes before
// the next is taken, so a document the step refuses is refused at the piece
// where it passes a limit, and the caller reads no more of it: a megabyte of
// entity references under a budget of a thousand nodes is refused within its
// first kilobytes, not after all of it was unpacked and decoded. The checks
// are XmlParseDocument's, run by the same code over the same text; a
// document with several faults may be refused for an earlier one than the
// whole text's read names (a bad byte after a refusal is never decoded).
class TXmlPiecewiseReader
{
public:
    TXmlPiecewiseReader(const QString& Source, const TXmlLimits& Limits = {});
    ~TXmlPiecewiseReader();
    TXmlPiecewiseReader(const TXmlPiecewiseReader&) = delete;
    TXmlPiecewiseReader& operator=(const TXmlPiecewiseReader&) = delete;

    // Raises EXmlDocError (EXmlDocRefused) as soon as what has come is
    // refused.
    void Add(QByteArrayView Bytes);
    // After the last piece: the document, or what XmlParseDocument raises.
    QDomDocument Document();
    // The text decoded so far.
    const QString& Text() const;

private:
    class TState;
    std::unique_ptr<TState> F;
};

// Routines raising Exception with "Node has not been initialized", "Node does
// not exist", "Attribute not present" or "Root name mismatch".
bool XmlHasChild(const QDomNode& Node, const QString& Name);
QDomNode XmlGetChild(const QDomNode& Node, const QString& Name);
QDomNode XmlGetChildEx(const QDomNode& Node, const QString& Name); // null instead of failing
QString XmlGetChildText(const QDomNode& Node, const QString& Name, const QString& Default);
QString XmlReadText(const QDomNode& Node);
QString XmlReadChildText(const QDomNode& Node, const QString& Name);
QString XmlReadAttribute(const QDomNode& Node, const QString& AttrName);
QString XmlReadChildAttribute(const QDomNode& Node, const QString& ChildName, const QString& AttrName);
void XmlSetAttribute(const QDomNode& Node, const QString& AttrName, const QString& Value);
QDomNode XmlNewChild(const QDomNode& Node, const QString& Name);
QDomNode XmlCreateChild(const QDomNode& Node, const QString& Name);
QDomNode XmlSetChildAttribute(const QDomNode& Node, const QString& ChildName, const QString& AttrName,
                              const QString& AttrValue, bool Reuse);
QDomNode XmlSetChildText(const QDomNode& Node, const QString& ChildName, const QString& Text, bool Reuse);
int32_t XmlCountChildren(const QDomNode& Node, const QString& Name);
// "*" takes every child of every kind.
TXmlNodes XmlGetChildren(const QDomNode& Node, const QString& Name = QStringLiteral("*"));
QDomElement XmlGetRoot(const QDomDocument& Doc, const QString& Name);
// A new document with the declaration <?xml version="1.0"?> and one element.
QDomDocument XmlNewDocument(const QString& RootName);
// Raises EFileNotFoundException, EFOpenError or EXmlDocError (with the line
// and column of the fault).
QDomDocument XmlLoadDocument(const QString& FileName, const TXmlLimits& Limits = {});
// The file's bytes, as XmlLoadDocument reads them (EFileNotFoundException,
// EFOpenError): for a TXmlStream over a file.
QByteArray XmlReadFile(const QString& FileName);
// The same from bytes; Source names them in the error text.
QDomDocument XmlParseDocument(const QByteArray& Data, const QString& Source, const TXmlLimits& Limits = {});
// The bytes as the step reads them: by the byte order mark (or the UTF-16 or
// UTF-32 form of a first "<"), else by the encoding the XML declaration
// names, else as UTF-8. Raises EXmlDocError naming Source when they cannot
// be decoded.
QString XmlDecode(const QByteArray& Data, const QString& Source);
// The same from text already decoded (an encoding it declares is not used).
QDomDocument XmlParseText(const QString& Text, const QString& Source, const TXmlLimits& Limits = {});
// Replaces the file with the whole document (as XmlDocumentToBytes) as
// ReplaceFile does: EFCreateError or EWriteError naming the file and why, the
// old file then as it was.
void XmlSaveDocument(const QDomDocument& Doc, const QString& FileName, TSavedFileMode Mode = sfmUsual);

// The document as UTF-8 text that XmlParseDocument reads back as it was:
// attributes in name order, so one document always gives the same bytes; a
// carriage return in text as a character reference; and each character XML
// cannot hold at all (control characters but tab, line feed and carriage
// return, U+FFFE, U+FFFF, an unpaired surrogate) as U+E000 and four upper-case
// hexadecimal digits of its code, as U+E000 itself is written.
QByteArray XmlDocumentToBytes(const QDomDocument& Doc, int Indent = 2);
// Puts back, in every attribute and text below Node, the characters
// XmlDocumentToBytes stood in for. XmlParseDocument does this itself.
void XmlRestoreHeldChars(const QDomNode& Node);
// The same for one value a reader of TXmlStream takes.
QString XmlRestoreHeldChars(const QString& Text);
// The value with each character XML cannot hold stood in for as
// XmlDocumentToBytes does: for a writer of its own (a QXmlStreamWriter),
// whose reader puts them back with XmlRestoreHeldChars.
QString XmlHoldChars(const QString& Text);

// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TTrevXmlError : int32_t
{
    txeAttributeDoesNotExist,
    txeChildDoesNotExist,
    txeInvalidCondition,
    txeUnableToSaveXml
};

enum TTrevXmlErrorLevel
{
    txelException,
    txelContinue
};

enum TTrevXmlNodeType
{
    txAttribute,
    txElement
};

// The message is the error's text ("Child does not exist", ...).
class ETrevXml : public Exception
{
public:
    explicit ETrevXml(TTrevXmlError Error);
    TTrevXmlError Error() const { return FError; }
    static QString ErrorText(TTrevXmlError Error);

private:
    TTrevXmlError FError;
};

class ITrevXml;
using ITrevXmlPtr = std::shared_ptr<ITrevXml>;
class TTrevXmlNodeList;

// One DOM node with an error policy: at txelException failures raise
// ETrevXml; at txelContinue (the start) they give nullptr, "" or false.
class ITrevXml
{
public:
    virtual ~ITrevXml() = default;

    virtual QString Name() const = 0;
    virtual int32_t AttributeCount() const = 0;
    virtual int32_t ChildCount() const = 0;
    virtual QString Value() const = 0;
    virtual void SetValue(const QString& Value) = 0;
    virtual QString GetAttributeValue(const QString& Name) const = 0;
    virtual void SetAttributeValue(const QString& Name, const QString& Value) = 0;
    virtual void HandleError(TTrevXmlError Error) const = 0;
    virtual ITrevXmlPtr GetChild(const QString& Name) const = 0;
    virtual QString GetChildValue(const QString& Name) const = 0;
    virtual QString GetChildValueWithFallback(const QString& Name, const QString& Fallback) const = 0;
    virtual QDomNode Pure() const = 0;
    virtual QDomDocument Document() const = 0;
    virtual TTrevXmlErrorLevel ErrorLevel() const = 0;
    virtual void SetErrorLevel(TTrevXmlErrorLevel Level) = 0;
    virtual ITrevXmlPtr GetChildAt(int32_t Index) const = 0;
    virtual ITrevXmlPtr AddChild(const QString& Name) = 0;
    virtual ITrevXmlPtr AddChildAndSetValue(const QString& Name, const QString& Value) = 0;
    virtual ITrevXmlPtr ForceGetChild(const QString& Name) = 0;
    virtual int32_t GetChildrenWithName(const QString& Name, TTrevXmlNodeList& NodeList) const = 0;
    virtual std::shared_ptr<IList<ITrevXmlPtr>> GetChildrenWithNameAsList(const QString& Name) const = 0;
    virtual int32_t CountChildrenWithName(const QString& Name) const = 0;
    virtual int32_t IndexOfFirst(TTrevXmlNodeType NodeType, const QString& WithName) const = 0;
    // Conditions "kind:name:multiplicity": kind "e" (element) or "a"
    // (attribute), multiplicity "1" (exactly one), "mr" (at least one) or "m"
    // (any number).
    virtual bool Verify(const TStringDynArray& Conditions) const = 0;
    virtual bool HasAttribute(const QString& Name) const = 0;
    virtual bool SaveToFile(const QString& FileName) const = 0;
};

class TTrevXml : public ITrevXml
{
public:
    explicit TTrevXml(const QDomNode& Node);
    // A new document of version "1.0" whose element RootName is wrapped.
    static ITrevXmlPtr Create(const QString& RootName);

    QString Name() const override;
    int32_t AttributeCount() const override;
    int32_t ChildCount() const override;
    QString Value() const override;
    void SetValue(const QString& Value) override;
    QString GetAttributeValue(const QString& Name) const override;
    void SetAttributeValue(const QString& Name, const QString& Value) override;
    void HandleError(TTrevXmlError Error) const override;
    ITrevXmlPtr GetChild(const QString& Name) const override;
    QString GetChildValue(const QString& Name) const override;
    QString GetChildValueWithFallback(const QString& Name, const QString& Fallback) const override;
    QDomNode Pure() const override { return FNode; }
    QDomDocument Document() const override { return FDocument; }
    TTrevXmlErrorLevel ErrorLevel() const override { return FErrorLevel; }
    void SetErrorLevel(TTrevXmlErrorLevel Level) override { FErrorLevel = Level; }
    ITrevXmlPtr GetChildAt(int32_t Index) const override;
    ITrevXmlPtr AddChild(const QString& Name) override;
    ITrevXmlPtr AddChildAndSetValue(const QString& Name, const QString& Value) override;
    ITrevXmlPtr ForceGetChild(const QString& Name) override;
    int32_t GetChildrenWithName(const QString& Name, TTrevXmlNodeList& NodeList) const override;
    std::shared_ptr<IList<ITrevXmlPtr>> GetChildrenWithNameAsList(const QString& Name) const override;
    int32_t CountChildrenWithName(const QString& Name) const override;
    int32_t IndexOfFirst(TTrevXmlNodeType NodeType, const QString& WithName) const override;
    bool Verify(const TStringDynArray& Conditions) const override;
    bool HasAttribute(const QString& Name) const override;
    bool SaveToFile(const QString& FileName) const override;

private:
    QDomNode FNode;
    QDomDocument FDocument; // a node alone does not keep its document alive
    TTrevXmlErrorLevel FErrorLevel = txelContinue;
};

class TTrevXmlNode
{
public:
    explicit TTrevXmlNode(ITrevXmlPtr Node) : FNode(std::move(Node)) {}
    const ITrevXmlPtr& NodeObject() const { return FNode; }

private:
    ITrevXmlPtr FNode;
};

class TTrevXmlNodeList
{
public:
    int32_t AddNode(const ITrevXmlPtr& Node);
    int32_t Count() const { return int32_t(FNodes.size()); }
    // Raises EArgumentOutOfRangeException outside 0 to Count - 1.
    ITrevXmlPtr GetNodeAt(int32_t Index) const;

private:
    std::vector<std::unique_ptr<TTrevXmlNode>> FNodes;
};

class TTrevXmlFactory
{
public:
    TTrevXmlFactory() = delete;
    static ITrevXmlPtr GetObject(const QDomNode& Node);
    static ITrevXmlPtr CreateDocument(const QString& RootName);
    static ITrevXmlPtr LoadDocument(const QString& FileName);
};

} // namespace trv
