/*
 * Tests the XmlUtils helpers against one small document, which Store parses anew for the tests
 * that need it. A table of calls covers the checks and compares the exact text each one raises, or
 * that it raises nothing. The plain tests then cover which operation and argument a nil exception
 * names, lookups that must leave the document unchanged, the positions handed to a loop body, and
 * child values read as text or Boolean.
 */
#include "trvXmlUtils.h"
#include "trvExceptions.h"
#include "trvXml.h"

#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace trv;
using coretest::MessageOf;

namespace {

// The expected values below rest on this layout. "other" stands between the first two collections,
// so a position among the matches differs from one among all children. "b" holds a value that is
// no Boolean, and "c" is empty.
QDomDocument Store()
{
    return XmlParseDocument(R"(<uibCollections version="2" owner="me">
  <collection name="a"><flag>true</flag><count>1</count></collection>
  <other/>
  <collection name="b"><flag>0</flag><bad>maybe</bad></collection>
  <collection name="c"/>
</uibCollections>)",
                            "store");
}

} // namespace

// One call with the whole text it must raise. What is printed only when the row fails.
struct CheckRow
{
    const char* What;
    std::function<void(const QDomDocument& Doc)> Call;
    QString Message; // empty: passes
};

class XmlUtilsChecks : public testing::TestWithParam<CheckRow>
{
};

// An empty Message is swapped for the marker "<no exception>", which MessageOf has to return when
// nothing was raised. A row therefore cannot expect an exception whose text is empty.
TEST_P(XmlUtilsChecks, PassOrRaiseTheFixedTexts)
{
    const QDomDocument Doc = Store();
    const QString Got = MessageOf([&] { GetParam().Call(Doc); });
    EXPECT_EQ(Got, GetParam().Message.isEmpty() ? QStringLiteral("<no exception>") : GetParam().Message)
        << GetParam().What;
}

// Texts are compared whole, so a change of wording in XmlUtils must be made here too.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlUtilsChecks,
    testing::Values(
        CheckRow{
            "name ok",
            [](const QDomDocument& D) { XmlUtils::CheckNodeName(D.documentElement(), "uibCollections"); },
            ""},
        CheckRow{
            "name differs in case",
            [](const QDomDocument& D) { XmlUtils::CheckNodeName(D.documentElement(), "UIBCollections"); },
            "XML node name is not exepcted value"},
        CheckRow{"attributes present",
                 [](const QDomDocument& D) {
                     XmlUtils::CheckAttributes(D.documentElement(), {"version", "owner"});
                 },
                 ""},
        CheckRow{"no attributes asked",
                 [](const QDomDocument& D) { XmlUtils::CheckAttributes(D.documentElement(), {}); }, ""},
        CheckRow{"attribute missing",
                 [](const QDomDocument& D) {
                     // "version" exists and "size" does not: one absent name is enough to fail.
                     XmlUtils::CheckAttributes(D.documentElement(), {"version", "size"});
                 },
                 "XML node does not contain all expected attributes"},
        CheckRow{"children present",
                 [](const QDomDocument& D) {
                     // The names are in another order than in the document, and "collection"
                     // occurs three times: only presence counts.
                     XmlUtils::CheckChildNodes(D.documentElement(), {"other", "collection"});
                 },
                 ""},
        CheckRow{"no children asked",
                 [](const QDomDocument& D) { XmlUtils::CheckChildNodes(D.documentElement(), {}); }, ""},
        CheckRow{"child missing",
                 [](const QDomDocument& D) {
                     XmlUtils::CheckChildNodes(D.documentElement(), {"collection", "x"});
                 },
                 "XML node does not contain all expected child nodes"},
        CheckRow{"children of nil",
                 [](const QDomDocument&) { XmlUtils::ContainsAllChildNodes(QDomNode(), {}); }, "Node"},
        CheckRow{"root ok", [](const QDomDocument& D) { XmlUtils::GetRootNode(D, "uibCollections"); }, ""},
        CheckRow{"root of nil", [](const QDomDocument&) { XmlUtils::GetRootNode(QDomDocument(), "x"); },
                 "XmlDoc"},
        CheckRow{"root other name", [](const QDomDocument& D) { XmlUtils::GetRootNode(D, "bookmarks"); },
                 "XML document root node name is unexpected"},
        CheckRow{"for-each nil node",
                 [](const QDomDocument&) {
                     // The name and the function are valid here, so the nil node alone can cause
                     // the error.
                     XmlUtils::ForEachChildNode(QDomNode(), "a", [](int32_t, const QDomNode&) {});
                 },
                 "XmlNode"},
        CheckRow{"for-each nil func",
                 [](const QDomDocument& D) { XmlUtils::ForEachChildNode(D.documentElement(), "a", nullptr); },
                 "Func"}));

TEST(XmlUtils, NilArgumentsNameTheOperation)
{
    // FAIL returns from the test when the call raises nothing. An exception of another type passes
    // this catch and fails the test as well.
    try {
        XmlUtils::GetRootNode(QDomDocument(), "x");
        FAIL() << "no exception";
    } catch (const EExArgumentNilException& E) {
        EXPECT_EQ(E.TypeAndMethod(), "XmlUtils.GetRootNode");
        EXPECT_EQ(E.ArgName(), "XmlDoc");
    }
    // Holding a comment, this document is no longer null but still has no root element, so the
    // error names the element instead of the document.
    QDomDocument NoElement;
    NoElement.appendChild(NoElement.createComment("only a comment"));
    try {
        XmlUtils::GetRootNode(NoElement, "x");
        FAIL() << "no exception";
    } catch (const EExArgumentNilException& E) {
        EXPECT_EQ(E.Message(), "XmlDoc.DocumentElement");
    }
    try {
        XmlUtils::ContainsAllChildNodes(QDomNode(), {"a"});
        FAIL() << "no exception";
    } catch (const EExArgumentNilException& E) {
        EXPECT_EQ(E.TypeAndMethod(), "XmlUtils.ContainsAllChildNodes");
    }
}

TEST(XmlUtils, LookupsCreateNothing)
{
    const QDomDocument Doc = Store();
    const QDomElement Root = Doc.documentElement();
    // The text taken before the failed lookups is compared with the text after them, which would
    // show a node added by a lookup.
    const QString Before = Doc.toString();
    EXPECT_FALSE(XmlUtils::HasChild(Root, "missing"));
    // Found starts as a valid node, so the null check below proves that a miss clears it.
    QDomNode Found = Root;
    EXPECT_FALSE(XmlUtils::GetChild(Root, "missing", Found));
    EXPECT_TRUE(Found.isNull());
    EXPECT_TRUE(XmlUtils::GetChild(Root, "missing").isNull());
    EXPECT_EQ(XmlUtils::GetChildValue(Root, "missing"), "");
    EXPECT_EQ(Doc.toString(), Before);

    EXPECT_TRUE(XmlUtils::GetChild(Root, "collection", Found));
    // Three children match "collection"; "a" shows that the first one is returned.
    EXPECT_EQ(XmlUtils::GetAttributeValue(Found, "name"), "a");
    EXPECT_EQ(XmlUtils::GetAttributeValue(Found, "nope"), "");
    EXPECT_EQ(XmlUtils::GetChildValue(Found, "count"), "1");
}

TEST(XmlUtils, ForEachPassesPositionsOfMatchingChildren)
{
    const QDomDocument Doc = Store();
    QStringList Seen;
    XmlUtils::ForEachChildNode(Doc.documentElement(), "collection", [&](int32_t I, const QDomNode& N) {
        Seen << QString("%1:%2").arg(I).arg(XmlUtils::GetAttributeValue(N, "name"));
    });
    // Counted over all child elements, "b" would be 2 and "c" 3; counted over the matches they are
    // 1 and 2.
    EXPECT_EQ(Seen, QStringList({"0:a", "1:b", "2:c"}));

    const auto Others = XmlUtils::GetChildNodes(Doc.documentElement(), "other");
    EXPECT_EQ(Others->Count(), 1);
    // No match gives an empty list, not a null one.
    EXPECT_EQ(XmlUtils::GetChildNodes(Doc.documentElement(), "none")->Count(), 0);
}

TEST(XmlUtils, ChildValuesAsTextAndBoolean)
{
    const QDomDocument Doc = Store();
    const auto Collections = XmlUtils::GetChildNodes(Doc.documentElement(), "collection");
    const QDomNode A = Collections->GetItem(0), B = Collections->GetItem(1);

    // The old text shows that a miss empties the string. The Boolean overload differs: its miss
    // leaves the variable alone.
    QString Text = "old";
    EXPECT_FALSE(XmlUtils::GetChildValue(A, "missing", Text));
    EXPECT_EQ(Text, "");
    EXPECT_TRUE(XmlUtils::GetChildValue(A, "count", Text));
    EXPECT_EQ(Text, "1");

    bool Flag = false;
    EXPECT_TRUE(XmlUtils::GetChildValue(A, "flag", Flag));
    EXPECT_TRUE(Flag);
    // "0" reads as false and the call still returns true, since the result tells only whether the
    // child exists.
    EXPECT_TRUE(XmlUtils::GetChildValue(B, "flag", Flag));
    EXPECT_FALSE(Flag);
    Flag = true;
    EXPECT_FALSE(XmlUtils::GetChildValue(B, "missing", Flag));
    EXPECT_TRUE(Flag); // left as it was
    // "maybe" is present but does not convert, so it raises; a false result is kept for an absent
    // child.
    EXPECT_THROW(XmlUtils::GetChildValue(B, "bad", Flag), EConvertError);
}
