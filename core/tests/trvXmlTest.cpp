/*
 * Tests the XML routines on small literal documents and on generated ones: free functions on QDom
 * nodes, the ITrevXml wrapper, and the reading step that refuses documents past its limits. Tables
 * of rows pair an input with the expected message or result and feed parameterised tests. For the
 * reading step the same bytes go through XmlParseDocument, TXmlStream and TXmlPiecewiseReader, and
 * the outcomes are held against one another. Tests share no tree: those on the sample parse their
 * own copy, and files go into a temporary directory. Expected messages spell out limits such as
 * 256 and 50000, so changing a limit means changing those texts too.
 */
#include "trvXml.h"

#include "CoreSvcTestHelpers.h"
#include "TestSourceTree.h"
#include "TestSupport.h"
#include "TestXmlBuilt.h"
#include "TestXmlDocs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace trv;
using coretest::MessageOf;

namespace {

// The root has five children in this order: two item elements, a comment, single and empty. Counts
// and indexes in the tests below follow from it, such as 3 for the index of single, so a child
// added or moved here changes them. The line breaks between the elements do not count as children.
const char* const Sample = R"(<?xml version="1.0"?>
<root id="r1" kind="test">
  <item n="1">one</item>
  <item n="2">two</item>
  <!-- a comment -->
  <single>only</single>
  <empty/>
</root>)";

// Parses the text anew on each call, so a test may alter the tree it gets without another test
// seeing the change.
QDomDocument SampleDoc()
{
    return XmlParseDocument(QByteArray(Sample), QStringLiteral("sample"));
}

} // namespace

// One failing call with the exact text it must raise. Call is given the root of a fresh sample;
// rows about a null node or an empty document ignore it and build their own argument.
struct RoutineErrorRow
{
    const char* What;
    std::function<void(const QDomNode& Root)> Call;
    QString Message;
};

class XmlRoutineErrors : public testing::TestWithParam<RoutineErrorRow>
{
};

TEST_P(XmlRoutineErrors, RaiseTheFixedTexts)
{
    const QDomDocument Doc = SampleDoc();
    const QDomNode Root = Doc.documentElement();
    // A call that raises must leave the document as it was. This text is compared after the call,
    // so a routine that added a child or an attribute before finding its fault would fail the
    // second check.
    const QString Before = Doc.toString();
    EXPECT_EQ(MessageOf([&] { GetParam().Call(Root); }), GetParam().Message) << GetParam().What;
    EXPECT_EQ(Doc.toString(), Before) << GetParam().What;
}

// Two rows pin down that names are matched by case: the sample has the attribute id where the row
// asks for ID, and the element root where the row asks for Root. A null node is not reported alike
// everywhere: XmlGetChild says the node does not exist and XmlReadAttribute that the attribute is
// not present, while the other rows on a null node say it has not been initialized.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlRoutineErrors,
    testing::Values(
        RoutineErrorRow{"HasChild nil", [](const QDomNode&) { XmlHasChild(QDomNode(), "a"); },
                        "Node has not been initialized"},
        RoutineErrorRow{"GetChild nil", [](const QDomNode&) { XmlGetChild(QDomNode(), "a"); },
                        "Node does not exist"},
        RoutineErrorRow{"GetChild missing", [](const QDomNode& R) { XmlGetChild(R, "nope"); },
                        "Node does not exist"},
        RoutineErrorRow{"ReadText nil", [](const QDomNode&) { XmlReadText(QDomNode()); },
                        "Node has not been initialized"},
        RoutineErrorRow{"ReadChildText missing", [](const QDomNode& R) { XmlReadChildText(R, "nope"); },
                        "Node does not exist"},
        RoutineErrorRow{"ReadAttribute nil", [](const QDomNode&) { XmlReadAttribute(QDomNode(), "id"); },
                        "Attribute not present"},
        RoutineErrorRow{"ReadAttribute missing", [](const QDomNode& R) { XmlReadAttribute(R, "ID"); },
                        "Attribute not present"},
        RoutineErrorRow{"ReadChildAttribute missing",
                        [](const QDomNode& R) { XmlReadChildAttribute(R, "item", "x"); },
                        "Attribute not present"},
        RoutineErrorRow{"SetAttribute nil", [](const QDomNode&) { XmlSetAttribute(QDomNode(), "a", "b"); },
                        "Node has not been initialized"},
        RoutineErrorRow{"NewChild nil", [](const QDomNode&) { XmlNewChild(QDomNode(), "a"); },
                        "Node has not been initialized"},
        RoutineErrorRow{"CreateChild nil", [](const QDomNode&) { XmlCreateChild(QDomNode(), "a"); },
                        "Node has not been initialized"},
        RoutineErrorRow{"CountChildren nil", [](const QDomNode&) { XmlCountChildren(QDomNode(), "a"); },
                        "Node has not been initialized"},
        RoutineErrorRow{"GetRoot other name",
                        [](const QDomNode& R) { XmlGetRoot(R.ownerDocument(), "Root"); },
                        "Root name mismatch"},
        RoutineErrorRow{"GetRoot empty document", [](const QDomNode&) { XmlGetRoot(QDomDocument(), "root"); },
                        "Root name mismatch"}));

// Where several children share a name the first one answers: item reads as one, and its attribute
// n as 1. XmlGetChildEx and XmlGetChildText are the forms that do not raise; for a missing child
// or a null node they give a null node or the passed default.
TEST(XmlRoutines, ReadingChildrenAndAttributes)
{
    const QDomDocument Doc = SampleDoc();
    const QDomElement Root = XmlGetRoot(Doc, "root");
    EXPECT_TRUE(XmlHasChild(Root, "single"));
    EXPECT_FALSE(XmlHasChild(Root, "Single"));
    EXPECT_EQ(XmlReadText(XmlGetChild(Root, "item")), "one");
    EXPECT_EQ(XmlReadChildText(Root, "single"), "only");
    EXPECT_TRUE(XmlGetChildEx(Root, "nope").isNull());
    EXPECT_TRUE(XmlGetChildEx(QDomNode(), "item").isNull());
    EXPECT_EQ(XmlGetChildText(Root, "single", "dflt"), "only");
    EXPECT_EQ(XmlGetChildText(Root, "nope", "dflt"), "dflt");
    EXPECT_EQ(XmlGetChildText(QDomNode(), "single", "dflt"), "dflt");
    EXPECT_EQ(XmlReadAttribute(Root, "kind"), "test");
    EXPECT_EQ(XmlReadChildAttribute(Root, "item", "n"), "1");
    EXPECT_EQ(XmlCountChildren(Root, "item"), 2);
    EXPECT_EQ(XmlCountChildren(Root, "nope"), 0);
}

TEST(XmlRoutines, StarTakesChildrenOfEveryKind)
{
    const QDomDocument Doc = XmlParseDocument("<r>text<a/><!--c--><b/></r>", "inline");
    // Called without a name, it takes children of every kind in document order: the text is 0, a
    // is 1, the comment 2 and b 3.
    const TXmlNodes All = XmlGetChildren(Doc.documentElement());
    ASSERT_EQ(All.size(), 4u);
    EXPECT_TRUE(All[0].isText());
    EXPECT_TRUE(All[2].isComment());
    const TXmlNodes Bs = XmlGetChildren(Doc.documentElement(), "b");
    ASSERT_EQ(Bs.size(), 1u);
    EXPECT_EQ(Bs[0].nodeName(), "b");
    // A null node gives an empty list here, whereas XmlCountChildren raises on one.
    EXPECT_TRUE(XmlGetChildren(QDomNode(), "*").empty());
}

TEST(XmlRoutines, MakingChildren)
{
    QDomDocument Doc = XmlNewDocument("cfg");
    const QDomElement Root = Doc.documentElement();
    // The last argument decides between reuse and a new element: true takes an existing child of
    // that name and makes one if there is none. This call finds no opt and creates it; the next
    // one finds it and adds a second attribute to it.
    const QDomNode First = XmlSetChildAttribute(Root, "opt", "name", "a", true);
    const QDomNode Reused = XmlSetChildAttribute(Root, "opt", "value", "1", true);
    // QDomNode compares by the node referred to, not by content, so equality shows that both calls
    // worked on the same element.
    EXPECT_EQ(First, Reused);
    // With false a second opt is appended although one exists. The count becomes 2, and the first
    // opt keeps the value 1 it was given before.
    XmlSetChildAttribute(Root, "opt", "name", "b", false);
    EXPECT_EQ(XmlCountChildren(Root, "opt"), 2);
    EXPECT_EQ(XmlReadAttribute(First, "value"), "1");

    // Reuse replaces the text instead of adding to it: after two calls there is one title, and it
    // reads second.
    XmlSetChildText(Root, "title", "first", true);
    XmlSetChildText(Root, "title", "second", true);
    EXPECT_EQ(XmlCountChildren(Root, "title"), 1);
    EXPECT_EQ(XmlReadChildText(Root, "title"), "second");
    XmlSetAttribute(Root, "v", "2");
    XmlSetAttribute(Root, "v", "3");
    EXPECT_EQ(XmlReadAttribute(Root, "v"), "3");
    // XmlCreateChild hands back the child that is already there. Had it appended a new one,
    // XmlGetChild would still give the first title and the two would differ.
    EXPECT_EQ(XmlCreateChild(Root, "title"), XmlGetChild(Root, "title"));
}

TEST(XmlDocuments, NewDocumentWritesTheDeclaration)
{
    // An indent of -1 makes QDomDocument add no white space of its own, so the checks see just the
    // declaration and the empty root.
    const QString Text = XmlNewDocument("places").toString(-1);
    EXPECT_TRUE(Text.startsWith("<?xml version=\"1.0\"?>")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("<places/>")) << Text.toStdString();
}

TEST(XmlDocuments, SaveAndLoadRoundTrip)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("a.xml");
    QDomDocument Doc = XmlNewDocument("root");
    // The value holds a letter outside ASCII, an ampersand and angle brackets, so the round trip
    // fails if either the encoding or the escaping is lost on the way.
    XmlSetChildText(Doc.documentElement(), "name", QString::fromUtf8("Ōtautahi & <co>"), true);
    XmlSaveDocument(Doc, File);
    const QDomDocument Back = XmlLoadDocument(File);
    EXPECT_EQ(XmlReadChildText(XmlGetRoot(Back, "root"), "name"), QString::fromUtf8("Ōtautahi & <co>"));
    // Saving does not create missing folders; it raises EFCreateError when the file cannot be
    // made.
    EXPECT_THROW(XmlSaveDocument(Doc, Dir.filePath("missing/sub/a.xml")), EFCreateError);
}

TEST(XmlDocuments, LoadFailuresAreExceptions)
{
    QTemporaryDir Dir;
    const QString Bad = Dir.filePath("bad.xml");
    QFile F(Bad);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("<root><open></root>");
    // QFile buffers what is written, so the file must be closed before it is loaded; otherwise the
    // load could find it empty and fail for another reason than the one tested.
    F.close();
    try {
        XmlLoadDocument(Bad);
        FAIL() << "no exception";
    } catch (const EXmlDocError& E) {
        EXPECT_TRUE(E.Message().startsWith(Bad + ": ")) << E.Message().toStdString();
        EXPECT_TRUE(E.Message().contains("line 1")) << E.Message().toStdString();
    }
    // A file that is not there has an exception type of its own, apart from the one for content
    // that does not parse. Empty content belongs to the second kind.
    EXPECT_THROW(XmlLoadDocument(Dir.filePath("none.xml")), EFileNotFoundException);
    EXPECT_THROW(XmlParseDocument("", "empty"), EXmlDocError);
}

// The reading step every document from outside goes through: what it
// refuses before expanding or building anything, and what still reads.
struct XmlStepRow
{
    const char* Name;
    // Raw bytes instead of a QString, because some rows turn on the encoding: a byte order mark,
    // UTF-7, or the single Latin-1 byte E9.
    QByteArray Data;
    const char* Reason; // in the refusal; nullptr: the document reads
};

QByteArray Utf16(const QByteArray& Utf8)
{
    // QStringEncoder writes no byte order mark unless asked, and the row that uses this is about a
    // document that carries one.
    QStringEncoder Encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return Encoder.encode(QString::fromUtf8(Utf8));
}

// Limits are tested from both sides, and the root counts. XmlMaxDepth (256) levels inside the root
// make 257 and are refused, while 255 make 256 and read. For nodes, the root, a and its text make
// 3: 49998 more elements give 50001, one too many, and 49997 give exactly 50000. An XML
// declaration takes one more off. An element with an attribute counts as two, so (50000 - 3) / 2
// rounds down to 24998 pairs, 49999 nodes in total.
const XmlStepRow XmlStepRows[] = {
    {"entity referred to thousands of times", trvtest::EntityBombXml("<r>"), "declares entities"},
    {"entity in an attribute value",
     "<!DOCTYPE r [<!ENTITY big \"" + QByteArray(4000, 'x') + "\">]><r a=\"" +
         QByteArray("&big;").repeated(2000) + "\"/>",
     "declares entities"},
    // Qt expands these inside the declaration itself, before reporting it.
    {"parameter entity in the declaration",
     "<!DOCTYPE r [<!ENTITY % big \"<!-- " + QByteArray(4000, 'x') + " -->\"> " +
         QByteArray("%big;").repeated(2000) + "]><r/>",
     "declares entities"},
    {"UTF-16 with a byte order mark", Utf16(trvtest::EntityBombXml("<r>")), "declares entities"},
    {"UTF-7, where \"<\" is \"+ADw-\"",
     "<?xml version=\"1.0\" encoding=\"UTF-7\"?><!DOCTYPE r [+ADw-!ENTITY big \"" + QByteArray(4000, 'x') +
         "\">]><r>" + QByteArray("&big;").repeated(2000) + "</r>",
     "declares entities"},
    {"elements nested one level too deep", trvtest::DeeplyNestedXml("<r>", XmlMaxDepth),
     "nest deeper than 256"},
    {"40,000 nested elements", trvtest::DeeplyNestedXml("<r>", 40000), "nest deeper than 256"},
    // A DOM copies an attribute's default into every element that takes it.
    {"attribute defaults of an internal subset", trvtest::AttributeDefaultsXml("<r>"), "internal subset"},
    {"an internal subset of a comment only", "<!DOCTYPE r [ <!-- x --> ]><r><a>text</a></r>",
     "internal subset"},
    {"an internal subset after an external identifier",
     "<!DOCTYPE r SYSTEM 'r.dtd' [<!ATTLIST a b CDATA 'x'>]><r><a>text</a></r>", "internal subset"},
    // Read as the parse reads, without namespace processing: a fault of
    // namespaces does not end the check early.
    {"an undeclared prefix, then too deep", trvtest::NamespaceFaultThenDeepXml("<r>", "<p:x/>", XmlMaxDepth),
     "nest deeper than 256"},
    {"an undeclared prefix on the root, then too deep", trvtest::DeeplyNestedXml("<p:r>", XmlMaxDepth),
     "nest deeper than 256"},
    {"an empty namespace name, then too deep",
     trvtest::NamespaceFaultThenDeepXml("<r>", "<x xmlns:p=\"\"/>", XmlMaxDepth), "nest deeper than 256"},
    {"one attribute twice by namespace, then too deep",
     trvtest::NamespaceFaultThenDeepXml("<r>", "<x xmlns:p=\"u\" xmlns:q=\"u\" p:a=\"\" q:a=\"\"/>",
                                        XmlMaxDepth),
     "nest deeper than 256"},
    {"too many attributes on the root",
     trvtest::ManyAttributesXml("<r>", XmlMaxAttributes + 1, "<a>text</a>"), "more than 256 attributes"},
    {"too many attributes deeper down",
     trvtest::ManyAttributesXml("<r>", 0, trvtest::ManyAttributesXml("<b>", XmlMaxAttributes + 1)),
     "more than 256 attributes"},
    {"attributes at the limit", trvtest::ManyAttributesXml("<r>", XmlMaxAttributes, "<a>text</a>"), nullptr},
    // What is not an attribute is not counted: "=" in values, comments,
    // processing instructions, CDATA sections and text.
    {"\"=\" outside of attributes",
     "<?pi " + QByteArray("a=").repeated(300) + "?><!-- " + QByteArray("a=").repeated(300) + " --><r x=\"" +
         QByteArray("a=>").repeated(300) + "\" y='\"='><![CDATA[" + QByteArray("<a b=").repeated(300) +
         "]]>" + QByteArray("c=d ").repeated(300) + "<a>text</a></r>",
     nullptr},
    {"a plain document type declaration", trvtest::PlainDoctypeXml("<r>", "<a>text</a>"), nullptr},
    {"an external identifier holding \"[\" and \">\"", "<!DOCTYPE r SYSTEM \"r[1]>.dtd\"><r><a>text</a></r>",
     nullptr},
    {"a declaration of an external subset, not fetched",
     "<!DOCTYPE r SYSTEM \"http://localhost:1/r.dtd\"><r><a>text</a></r>", nullptr},
    {"nesting at the limit", trvtest::DeeplyNestedXml("<r>", XmlMaxDepth - 1, "<a>text</a>"), nullptr},
    // Nodes are counted as the DOM would build them: <r> and <a>text</a>
    // make three.
    {"elements one past the node budget", trvtest::ManyNodesXml("<r>", XmlMaxNodes - 2, "<a>text</a>"),
     "more than 50000 elements, attributes and other nodes"},
    {"attributes past the node budget",
     trvtest::ManyNodesXml("<r>", XmlMaxNodes / 2, "<a>text</a>", "<n b=\"\"/>"), "more than 50000"},
    {"text past the node budget", trvtest::ManyNodesXml("<r>", XmlMaxNodes / 2, "<a>text</a>", "<n/>x"),
     "more than 50000"},
    {"comments past the node budget", trvtest::ManyNodesXml("<r>", XmlMaxNodes, "<a>text</a>", "<!---->"),
     "more than 50000"},
    {"instructions past the node budget", trvtest::ManyNodesXml("<r>", XmlMaxNodes, "<a>text</a>", "<?p?>"),
     "more than 50000"},
    {"CDATA sections of white space past the node budget",
     trvtest::ManyNodesXml("<r>", XmlMaxNodes, "<a>text</a>", "<![CDATA[ ]]>"), "more than 50000"},
    {"elements at the node budget", trvtest::ManyNodesXml("<r>", XmlMaxNodes - 3, "<a>text</a>"), nullptr},
    {"attributes at the node budget",
     trvtest::ManyNodesXml("<r>", (XmlMaxNodes - 3) / 2, "<a>text</a>", "<n b=\"\"/>"), nullptr},
    // Under a declaration naming an external subset, never fetched, a
    // reference to an entity nothing declares reads as a node of its own.
    {"entity references one past the node budget",
     trvtest::EntityReferencesXml("<r>", XmlMaxNodes - 2, "<a>text</a>"), "more than 50000"},
    {"entity references and text past the node budget",
     trvtest::EntityReferencesXml("<r>", XmlMaxNodes / 2, "<a>text</a>", "&a;x"), "more than 50000"},
    {"entity references at the node budget",
     trvtest::EntityReferencesXml("<r>", XmlMaxNodes - 3, "<a>text</a>"), nullptr},
    // The DOM keeps the XML declaration as an instruction.
    {"a declaration and elements one past the node budget",
     "<?xml version=\"1.0\"?>" + trvtest::ManyNodesXml("<r>", XmlMaxNodes - 3, "<a>text</a>"),
     "more than 50000"},
    {"a declaration and elements at the node budget",
     "<?xml version=\"1.0\"?>" + trvtest::ManyNodesXml("<r>", XmlMaxNodes - 4, "<a>text</a>"), nullptr},
    // Indentation between elements builds nothing and is not counted.
    {"indented elements at the node budget",
     trvtest::ManyNodesXml("<r>", XmlMaxNodes - 3, "<a>text</a>", "\n  <n/>"), nullptr},
    {"a comment and white space after the root", "<r><a>text</a></r>\n<!-- c -->\n", nullptr},
    {"Latin-1 as declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>t\xe9xt</a></r>", nullptr},
};

// The prefix Table becomes part of the suite name, so the rows run as Table/XmlReadingStep. That
// keeps them apart from the plain tests below, which use the name XmlReadingStep without a
// fixture.
class XmlReadingStep : public testing::TestWithParam<XmlStepRow>
{
};

// The document fed to the step Piece bytes at a time, as a member unpacks.
QDomDocument ReadInPieces(const QByteArray& Data, const QString& Source, qsizetype Piece,
                          const TXmlLimits& Limits = {})
{
    // One reader serves one document: it is made here, gets the pieces in order and is then asked
    // for the result. Callers catch around the whole function, so a refusal counts whether Add or
    // Document raises it.
    TXmlPiecewiseReader Reader(Source, Limits);
    // The last piece is cut to what is left, because sliced requires the range to lie inside the
    // data: 2000 bytes in pieces of 997 go in as 997, 997 and 6. Piece must be above zero or the
    // loop would not advance. Empty data adds nothing and goes straight to Document.
    for (qsizetype At = 0; At < Data.size(); At += Piece)
        Reader.Add(QByteArrayView(Data).sliced(At, std::min(Piece, Data.size() - At)));
    return Reader.Document();
}

// Pieces that split the document everywhere: at every byte where that is
// cheap, and at an odd size that falls inside names, references, markers
// and multi-byte characters.
std::vector<qsizetype> PieceSizes(const QByteArray& Data)
{
    // Single bytes cost one Add call per byte, up to 20000 here. Larger documents, such as those
    // near the node budget, are read at the odd size alone.
    if (Data.size() <= 20000)
        return {1, 997};
    return {997};
}

// Takes one row through three ways of reading: whole into a DOM, as a stream, and in pieces. A row
// without a reason must read in all three, with the same tree whole and in pieces. A row with a
// reason must be refused in all three, with a message that opens with the source name.
TEST_P(XmlReadingStep, RefusesBeforeExpandingAndNamesTheSource)
{
    const XmlStepRow& Row = GetParam();
    const QString Source = QStringLiteral("fixture.xml");
    // Fetching the root as well makes a readable row prove that its root is r. For a refused row
    // the parse has to raise first, as one of them has the root p:r, which this lookup would not
    // accept.
    const auto Read = [&] {
        const QDomDocument Doc = XmlParseDocument(Row.Data, Source);
        return XmlGetRoot(Doc, "r");
    };
    // QXmlStreamReader does not throw: on a fault it stops and atEnd turns true. The loop
    // therefore ends for good and faulty input alike, and RaiseError is what turns a fault into an
    // exception; after a full read without one it raises nothing.
    const auto Stream = [&] {
        TXmlStream Xml(Row.Data, Source);
        while (!Xml.Reader().atEnd())
            Xml.Reader().readNext();
        Xml.RaiseError();
    };
    if (!Row.Reason) {
        const QDomElement Root = Read();
        const QString Text = XmlGetChildText(Root, "a", "");
        // Two texts are accepted because the Latin-1 row holds the byte E9, which must arrive as
        // the character U+00E9. The other readable rows give plain text.
        EXPECT_TRUE(Text == "text" || Text == QString::fromUtf8("t\u00e9xt")) << Text.toStdString();
        EXPECT_NO_THROW(Stream());
        const QDomDocument Doc = XmlParseDocument(Row.Data, Source);
        // The size of the tree is held against the length of the decoded text, not of the bytes,
        // since the two differ as soon as a character takes more than one byte. An empty string
        // means that no bound was broken.
        EXPECT_EQ(trvtest::XmlBrokenPromise(trvtest::XmlBuilt(Doc), XmlDecode(Row.Data, Source).size()), "");
        // In pieces it reads as it does whole.
        for (const qsizetype Piece : PieceSizes(Row.Data)) {
            SCOPED_TRACE(testing::Message() << "in pieces of " << Piece << " bytes");
            const QDomDocument InPieces = ReadInPieces(Row.Data, Source, Piece);
            // The written-out text is compared because the two trees are separate documents, and
            // QDomNode equality would tell them apart even with the same content.
            EXPECT_EQ(InPieces.toString(), Doc.toString());
        }
        return;
    }
    const QString Whole = MessageOf<EXmlDocRefused>(Read);
    // The DOM and the stream are held to the same form of message. The stream may refuse on
    // construction or while it is read, as the lambda covers both.
    for (const QString& Message : {Whole, MessageOf<EXmlDocRefused>(Stream)}) {
        EXPECT_TRUE(Message.startsWith(Source + " is not read: ")) << Message.toStdString();
        EXPECT_TRUE(Message.contains(QLatin1String(Row.Reason))) << Message.toStdString();
    }
    // In pieces it is refused too; where and why it is whole when the
    // piece holds its faults. Byte by byte, a document of several faults
    // (an entity declared in an internal subset) is refused for the first
    // one the pieces bring.
    for (const qsizetype Piece : PieceSizes(Row.Data)) {
        const QString Message = MessageOf<EXmlDocRefused>([&] { ReadInPieces(Row.Data, Source, Piece); });
        if (Piece > 1)
            EXPECT_EQ(Message, Whole) << "in pieces of " << Piece << " bytes";
        else
            EXPECT_TRUE(Message.startsWith(Source + " is not read: ")) << Message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, XmlReadingStep, testing::ValuesIn(XmlStepRows),
                         [](const testing::TestParamInfo<XmlStepRow>& Info) {
                             // Test names may hold just letters, digits and underscores, so the
                             // position in the table serves as the name: Row0 is the first row.
                             return "Row" + std::to_string(Info.index);
                         });

TEST(XmlReadingStep, FilesAndTextGoThroughItToo)
{
    QTemporaryDir Dir;
    const QString Bomb = Dir.filePath("bomb.xml");
    QFile F(Bomb);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(trvtest::EntityBombXml("<r>"));
    // Closing writes out the buffered bytes, so that the load below meets the whole document.
    F.close();
    EXPECT_TRUE(MessageOf<EXmlDocRefused>([&] { XmlLoadDocument(Bomb); }).startsWith(Bomb + " is not read"));
    // The root and 1000 levels inside it make 1001, which is past the default limit of 256. The
    // call below that raises MaxDepth to 1001 shows that a depth equal to the limit still reads.
    const QString Text = QString::fromUtf8(trvtest::DeeplyNestedXml("<r>", 1000));
    EXPECT_TRUE(MessageOf<EXmlDocRefused>([&] { XmlParseText(Text, "text"); }).contains("nest deeper"));
    // The bounds are options of the call.
    EXPECT_NO_THROW(XmlParseText(Text, "text", {.MaxDepth = 1001}));
    // Three levels inside the root make four, one more than the limit given.
    EXPECT_THROW(XmlParseText(QString::fromUtf8(trvtest::DeeplyNestedXml("<r>", 3)), "text", {.MaxDepth = 3}),
                 EXmlDocRefused);
    // Nine elements and the root make ten nodes: a budget of 10 lets them pass and one of 9 does
    // not. The message then names the limit of the call, 9, and not the default.
    const QByteArray TenNodes = trvtest::ManyNodesXml("<r>", 9);
    EXPECT_NO_THROW(XmlParseDocument(TenNodes, "text", {.MaxNodes = 10}));
    const QString Budget =
        MessageOf<EXmlDocRefused>([&] { XmlParseDocument(TenNodes, "text", {.MaxNodes = 9}); });
    EXPECT_TRUE(Budget.startsWith("text is not read: it has more than 9 elements")) << Budget.toStdString();
    const QString Places = Dir.filePath("many.xml");
    QFile Many(Places);
    ASSERT_TRUE(Many.open(QIODevice::WriteOnly));
    Many.write(TenNodes);
    Many.close();
    // Ten nodes are far below the default budget, so the refusal on the next line comes from the
    // option alone.
    EXPECT_NO_THROW(XmlLoadDocument(Places));
    EXPECT_THROW(XmlLoadDocument(Places, {.MaxNodes = 9}), EXmlDocRefused);
    // Building the stream is enough to be refused; nothing has to be read from it. This holds for
    // bytes and for text already decoded.
    EXPECT_THROW(TXmlStream(TenNodes, "text", {.MaxNodes = 9}), EXmlDocRefused);
    EXPECT_THROW(TXmlStream(QString::fromUtf8(TenNodes), "text", {.MaxNodes = 9}), EXmlDocRefused);
}

// A document fed in pieces is refused at the piece where it passes a limit,
// so a caller unpacking it reads no more of it: a megabyte of references
// under a budget of a thousand nodes is refused within its first pieces.
TEST(XmlPiecewiseReader, RefusesAtThePieceWhereALimitIsPassed)
{
    constexpr qsizetype Piece = 4096;
    // A megabyte of comment that adds a single node. Rows use it as filler after or around their
    // fault, so that a reader which went on to the end would be noticed.
    const QByteArray Comment = "<!--" + QByteArray(1 << 20, 'c') + "-->";
    const struct
    {
        const char* What;
        QByteArray Data;
        const char* Reason;
        // A row that leaves this out gets the budget of 1024 nodes; an empty pair of braces in its
        // place brings the default limits, as the nesting row needs.
        TXmlLimits Limits = {.MaxNodes = 1024};
    } cases[] = {
        {"entity references", trvtest::EntityReferencesXml("<r>", 1 << 18), "more than 1024 elements"},
        {"empty elements", trvtest::ManyNodesXml("<r>", 1 << 17, {}, "<a b=''/>"), "more than 1024 elements"},
        {"text between elements", trvtest::ManyNodesXml("<r>", 1 << 17, {}, "<n/>x"),
         "more than 1024 elements"},
        // Under a budget of more nodes than a piece holds elements.
        {"nesting", trvtest::DeeplyNestedXml("<r>", 1 << 17), "nest deeper than 256", {}},
        {"too many attributes", trvtest::ManyAttributesXml("<r>", 1 << 16, Comment),
         "more than 256 attributes"},
        {"an internal subset", "<!DOCTYPE r [" + Comment + "]><r/>", "internal subset"},
        {"an entity declaration in a comment", "<r><!-- <!ENTITY" + Comment + "--></r>", "declares entities"},
        {"a fault of the XML", "<r><a></b>" + Comment + "</r>", "Opening and ending tag mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The bound checked below means something only if much more data follows: each document
        // must be longer than 409600 bytes, while the refusal is due by the third piece.
        ASSERT_GT(c.Data.size(), 100 * Piece);
        TXmlPiecewiseReader Reader("doc", c.Limits);
        // Declared outside the lambda so that it can be read after the exception. It moves on only
        // when Add has returned, so it holds the offset of the piece that was refused.
        qsizetype Given = 0;
        // The base type EXmlDocError is asked for because the last row is a fault of the XML and
        // not a limit passed.
        const QString Message = MessageOf<EXmlDocError>([&] {
            for (; Given < c.Data.size(); Given += Piece)
                Reader.Add(QByteArrayView(c.Data).sliced(Given, std::min(Piece, c.Data.size() - Given)));
            // Reached only if no piece was refused. Given then stands at the end of the data, and
            // the bound below fails.
            Reader.Document();
        });
        EXPECT_TRUE(Message.contains(QLatin1String(c.Reason))) << Message.toStdString();
        // Limits may be passed a little after the first piece. An empty element with one attribute
        // takes 9 bytes and counts as two nodes, so 4096 bytes hold about 455 of them, or 910
        // nodes. The budget of 1024 is passed in the second piece, with Given at 4096.
        EXPECT_LE(Given, 2 * Piece);
    }
}

// The entries of a list are the root's children of their name; one of that
// name anywhere else is told with its line, in document order with the
// rest, never stepped over without a word.
TEST(XmlStream, ForEachRootChildTellsEntriesElsewhere)
{
    const struct
    {
        const char* What;
        QByteArray Data;
        QStringList Seen; // "e:<n>" an entry, "x:<line>" one elsewhere
    } cases[] = {
        {"entries among other children",
         "<r><e n='1'/><f/><e n='2'><e n='3'/></e>\n<f><e n='4'/></f></r>",
         {"e:1", "e:2", "x:1", "x:2"}},
        {"the whole list one level deeper", "<d>\n<r><e n='1'/>\n<e n='2'/></r></d>", {"x:2", "x:3"}},
        {"an entry as the root", "<e n='1'/>", {"x:1"}},
        {"a root of any name", "<other><e n='1'/></other>", {"e:1"}},
        {"an element of another case", "<r><E n='1'/><r><e n='2'/></r></r>", {"x:1"}},
    };
    for (const auto& c : cases) {
        // A stream runs forward once, so each case needs its own.
        TXmlStream Stream(c.Data, "list");
        QStringList Seen;
        // The first callback gets the attributes of an entry, the second the line of an element of
        // that name found elsewhere. Both append to one list, which is how their order relative to
        // each other is checked.
        Stream.ForEachRootChild(
            "e", [&](const QXmlStreamAttributes& A) { Seen << "e:" + A.value("n").toString(); },
            [&](qint64 Line) { Seen << QStringLiteral("x:%1").arg(Line); });
        EXPECT_EQ(Seen, c.Seen) << c.What;
    }
}

// Namespaces are not processed: a prefix without a declaration reads as a
// plain name, as it always has.
TEST(XmlReadingStep, PrefixesAreNames)
{
    // With namespace processing this text would have two faults: p has no declaration, and q is
    // bound to an empty name.
    const QDomDocument Doc = XmlParseText("<p:r xmlns:q=\"\"><p:a>text</p:a></p:r>", "text");
    EXPECT_EQ(XmlReadChildText(XmlGetRoot(Doc, "p:r"), "p:a"), "text");
}

// A fault the check meets refuses the document with that fault, where it
// is, whole or in pieces.
TEST(XmlReadingStep, AFaultIsTheRefusal)
{
    for (const QByteArray& Data :
         {"<r>\n <a x=\"1\" x=\"2\"/>" + trvtest::DeeplyNestedXml("<b>", 1000) + "</r>",
          QByteArray("<r><a>text</a></r>\n<!-- c -->\n  <x/>")}) {
        const QString Message = MessageOf<EXmlDocError>([&] { XmlParseDocument(Data, "src"); });
        EXPECT_TRUE(Message.startsWith("src: ")) << Message.toStdString();
        EXPECT_TRUE(Message.contains("(line 2, column ") || Message.contains("(line 3, column "))
            << Message.toStdString();
        // The messages must be equal including line and column, so positions have to be counted
        // across pieces and not from the start of each.
        for (const qsizetype Piece : {1, 5, 20})
            EXPECT_EQ(MessageOf<EXmlDocError>([&] { ReadInPieces(Data, "src", Piece); }), Message)
                << "in pieces of " << Piece << " bytes";
    }
}

// The measure the fuzz targets hold the step to.
TEST(XmlReadingStep, MeasureOfWhatADocumentBuilt)
{
    const trvtest::TXmlBuilt Built = trvtest::XmlBuilt(
        XmlParseText("<!DOCTYPE r><r a=\"xy\">text<!--c--><?p d?><s><t/></s><![CDATA[e]]></r>", "text"));
    // Names and contents both count, 15 characters in total. The first r is the name in the
    // document type declaration, which adds to this sum but not to the nodes below.
    EXPECT_EQ(Built.Chars, 1 + 1 + 1 + 2 + 4 + 1 + 1 + 1 + 1 + 1 + 1); // r, r, a, xy, text, c, p, d, s, t, e
    // The levels are r, s and t; text inside an element adds none.
    EXPECT_EQ(Built.Depth, 3);
    // The bound is ten characters built for each character of text, plus 4096. For a text of 100
    // that is 5096, which still holds, while 5097 is reported. The values in braces are
    // characters, depth and nodes, in that order.
    EXPECT_EQ(trvtest::XmlBrokenPromise({10 * 100 + 4096, XmlMaxDepth}, 100), "");
    EXPECT_EQ(trvtest::XmlBrokenPromise({10 * 100 + 4097, XmlMaxDepth}, 100),
              "a text of 100 characters built 5097 (more than 5096).");
    EXPECT_EQ(Built.Nodes, 8); // r, a, text, c, p, s, t, e (no doctype)
    EXPECT_EQ(trvtest::XmlBrokenPromise({0, XmlMaxDepth + 1}, 100), "it nests 257 levels (more than 256).");
    EXPECT_EQ(trvtest::XmlBrokenPromise({0, 1, XmlMaxNodes + 1}, 100),
              "it has 50001 nodes (more than 50000).");
}

TEST(XmlReadingStep, EncodingFaultsAreDocumentErrors)
{
    EXPECT_TRUE(MessageOf<EXmlDocError>([] {
                    // The byte FF cannot occur in UTF-8, which is how a document without a
                    // declaration or byte order mark is read.
                    XmlParseDocument("<r>\xff</r>", "src");
                }).startsWith("src: Encountered incorrectly encoded content."));
    EXPECT_TRUE(MessageOf<EXmlDocError>([] {
                    XmlParseDocument("<?xml version=\"1.0\" encoding=\"no-such\"?><r/>", "src");
                }).startsWith("src: Encoding no-such is unsupported"));
}

struct TrevXmlErrorRow
{
    // An int and not the enum, so that a row can carry 9, a number without a text of its own, and
    // check the fallback message.
    int Error;
    QString Text;
};

class TrevXmlErrorTexts : public testing::TestWithParam<TrevXmlErrorRow>
{
};

TEST_P(TrevXmlErrorTexts, MessageIsTheErrorsText)
{
    const ETrevXml E(static_cast<TTrevXmlError>(GetParam().Error));
    EXPECT_EQ(E.Message(), GetParam().Text);
    EXPECT_EQ(int(E.Error()), GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(Table, TrevXmlErrorTexts,
                         testing::Values(TrevXmlErrorRow{txeAttributeDoesNotExist,
                                                         "Attribute does not exist"},
                                         TrevXmlErrorRow{txeChildDoesNotExist, "Child does not exist"},
                                         TrevXmlErrorRow{txeInvalidCondition, "Condition is invalid"},
                                         TrevXmlErrorRow{txeUnableToSaveXml, "Unable to save XML content"},
                                         TrevXmlErrorRow{9, "Unknown error"}));

// At the level a new wrapper starts with, lookups that fail give a null pointer or an empty
// string. Verify answers false even for a condition it cannot make sense of, such as one of the
// unknown kind x.
TEST(TrevXml, ContinueLevelGivesEmptyResults)
{
    const ITrevXmlPtr Root = TTrevXmlFactory::GetObject(SampleDoc().documentElement());
    EXPECT_EQ(Root->ErrorLevel(), txelContinue);
    EXPECT_EQ(Root->GetChild("nope"), nullptr);
    EXPECT_EQ(Root->GetChildValue("nope"), "");
    EXPECT_EQ(Root->GetAttributeValue("nope"), "");
    EXPECT_FALSE(Root->Verify({"x:item:1"}));
}

TEST(TrevXml, ExceptionLevelRaises)
{
    const ITrevXmlPtr Root = TTrevXmlFactory::GetObject(SampleDoc().documentElement());
    Root->SetErrorLevel(txelException);
    struct Row
    {
        std::function<void()> Call;
        QString Message;
    };
    // The Verify row has two parts where three are needed. That makes the condition itself
    // invalid, which raises at this level, unlike a well-formed condition that does not hold.
    for (const Row& R : {Row{[&] { Root->GetChild("nope"); }, "Child does not exist"},
                         Row{[&] { Root->GetChildValue("nope"); }, "Child does not exist"},
                         Row{[&] { Root->GetAttributeValue("nope"); }, "Attribute does not exist"},
                         Row{[&] { Root->Verify({"e:item"}); }, "Condition is invalid"}}) {
        try {
            R.Call();
            // ADD_FAILURE records the failure without leaving the test, so the remaining rows
            // still run.
            ADD_FAILURE() << "no exception for " << R.Message.toStdString();
        } catch (const ETrevXml& E) {
            EXPECT_EQ(E.Message(), R.Message);
        }
    }
    // A condition that merely does not hold raises nothing.
    EXPECT_FALSE(Root->Verify({"e:item:1"}));
    // The fallback form does not raise for a missing child even at the exception level.
    EXPECT_EQ(Root->GetChildValueWithFallback("nope", "fb"), "fb");
    EXPECT_EQ(Root->GetChildValueWithFallback("single", "fb"), "only");
}

TEST(TrevXml, ReadingTheWrappedNode)
{
    const ITrevXmlPtr Root = TTrevXmlFactory::GetObject(SampleDoc().documentElement());
    EXPECT_EQ(Root->Name(), "root");
    EXPECT_EQ(Root->AttributeCount(), 2);
    EXPECT_EQ(Root->ChildCount(), 5); // the comment counts too
    EXPECT_EQ(Root->GetChildValue("single"), "only");
    EXPECT_EQ(Root->GetAttributeValue("id"), "r1");
    EXPECT_TRUE(Root->HasAttribute("kind"));
    // The index runs over children of every kind, although an element is searched for: two items
    // at 0 and 1, the comment at 2, single at 3.
    EXPECT_EQ(Root->IndexOfFirst(txElement, "single"), 3);
    EXPECT_EQ(Root->IndexOfFirst(txElement, "nope"), -1);
    // A DOM attribute map promises no order, so the test asks just for a position that exists.
    EXPECT_GE(Root->IndexOfFirst(txAttribute, "kind"), 0);
    EXPECT_EQ(Root->IndexOfFirst(txAttribute, "nope"), -1);
    EXPECT_EQ(Root->GetChildAt(1)->Value(), "two");
    // Five children have the indexes 0 to 4, so 5 is the first one outside. This raises although
    // the error level is still the one that continues.
    EXPECT_THROW(Root->GetChildAt(5), EArgumentOutOfRangeException);
    EXPECT_EQ(Root->CountChildrenWithName("item"), 2);

    TTrevXmlNodeList Nodes;
    Nodes.AddNode(Root);
    // The root was put in first, so the call appends items 1 and 2 behind it and returns the size
    // of the list, 3. Index 2 is then the second item.
    EXPECT_EQ(Root->GetChildrenWithName("item", Nodes), 3); // entries held before count too
    EXPECT_EQ(Nodes.GetNodeAt(2)->GetAttributeValue("n"), "2");
    // This form builds a list of its own, so its count is just the two items.
    const auto AsList = Root->GetChildrenWithNameAsList("item");
    ASSERT_EQ(AsList->Count(), 2);
    EXPECT_EQ(AsList->Last()->Value(), "two");
}

struct VerifyRow
{
    // A condition has three parts split by colons: e for a child element or a for an attribute,
    // then the name, then 1, m or mr.
    TStringDynArray Conditions;
    bool Holds;
};

class TrevXmlVerify : public testing::TestWithParam<VerifyRow>
{
};

TEST_P(TrevXmlVerify, ChecksConditionsInOrder)
{
    const ITrevXmlPtr Root = TTrevXmlFactory::GetObject(SampleDoc().documentElement());
    EXPECT_EQ(Root->Verify(GetParam().Conditions), GetParam().Holds);
}

// The sample has two items, so 1 fails for item and holds for single, while mr holds for item.
// With no such child m holds and mr fails. Spaces around the parts are ignored, but the letters
// are matched by case, so E and M fail. An empty list holds, and one failing condition among
// others makes the whole list fail.
INSTANTIATE_TEST_SUITE_P(Table, TrevXmlVerify,
                         testing::Values(VerifyRow{{}, true}, VerifyRow{{"e:nothing:m"}, true},
                                         VerifyRow{{"e:item:1"}, false}, VerifyRow{{"e:single:1"}, true},
                                         VerifyRow{{" e : item : mr "}, true},
                                         VerifyRow{{"e:nothing:mr"}, false}, VerifyRow{{"a:id:mr"}, true},
                                         VerifyRow{{"a:nope:1"}, false}, VerifyRow{{"x:item:1"}, false},
                                         VerifyRow{{"e:item"}, false}, VerifyRow{{"E:item:m"}, false},
                                         VerifyRow{{"e:item:M"}, false},
                                         VerifyRow{{"e:single:1", "a:id:1", "e:item:mr"}, true},
                                         VerifyRow{{"e:single:1", "e:item:1", "a:id:1"}, false}));

TEST(TrevXml, BuildingADocument)
{
    const ITrevXmlPtr Root = TTrevXmlFactory::CreateDocument("doc");
    Root->AddChildAndSetValue("a", "1");
    // The first call creates b and the second finds it, which leaves one b in the document.
    const ITrevXmlPtr B1 = Root->ForceGetChild("b");
    const ITrevXmlPtr B2 = Root->ForceGetChild("b");
    EXPECT_EQ(Root->CountChildrenWithName("b"), 1);
    // The two results may be separate wrappers, so the nodes beneath them are compared.
    EXPECT_EQ(B1->Pure(), B2->Pure());
    // Set through the wrapper alone and read back from the saved file below, which shows that the
    // wrapper writes into the document itself.
    B1->SetAttributeValue("k", "v");
    Root->GetChild("a")->SetValue("2");
    EXPECT_EQ(Root->GetChildValue("a"), "2");

    QTemporaryDir Dir;
    const QString File = Dir.filePath("doc.xml");
    ASSERT_TRUE(Root->SaveToFile(File));
    const ITrevXmlPtr Back = TTrevXmlFactory::LoadDocument(File);
    EXPECT_EQ(Back->Name(), "doc");
    EXPECT_EQ(Back->GetChild("b")->GetAttributeValue("k"), "v");
    QFile Saved(File);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Saved.readAll().startsWith("<?xml version=\"1.0\"?>"));

    const QString Unwritable = Dir.filePath("no/such/folder/doc.xml");
    // The same failure comes out in two ways: as false at the starting level, and as ETrevXml once
    // the level is changed on the same object.
    EXPECT_FALSE(Root->SaveToFile(Unwritable));
    Root->SetErrorLevel(txelException);
    EXPECT_THROW(Root->SaveToFile(Unwritable), ETrevXml);
}
