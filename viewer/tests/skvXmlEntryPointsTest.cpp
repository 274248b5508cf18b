// Every reader of XML from outside goes through the core library's reading
// step: fed a few kilobytes that would expand, build or nest far beyond
// their size, each refuses the document before building it, naming where it
// came from.
#include "TestSupport.h"
#include "TestXmlDocs.h"
#include "TestZipFiles.h"
#include "gpnColorCalcPersist.h"
#include "gpnColorCalcPersistFactory.h"
#include "gpnGradientColorCalculator.h"
#include "gpnGradientData.h"
#include "skBaseDataInfo.h"
#include "skvBasePkg.h"
#include "skvDownloadUrl.h"
#include "skvInstallSettings.h"
#include "skvLayerInfo.h"
#include "skvListing.h"
#include "skvPlace.h"
#include "skvPlaceNamePins.h"
#include "skvSkyrandelPackage.h"
#include "skvUpdateCheck.h"
#include "skvUserInfo.h"
#include "trvUIBookmarkXMLDb.h"
#include "trvXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Where a row's reader takes its document from: text, bytes or a file.
struct TEntryPoint
{
    const char* Name;
    QByteArray RootStart; // the root element the reader expects
    QByteArray Body;      // what else the reader needs to take the document
    const char* Source;   // how the refusal names the document; nullptr: the
                          // reader answers every failure with a status Read checks
    std::function<void(const QByteArray& Doc, const QString& File)> Read;
    int32_t MaxNodes = trv::XmlMaxNodes; // the node budget the reader reads with
};

QString Text(const QByteArray& Doc)
{
    return QString::fromUtf8(Doc);
}

bool Written(const QString& File, const QByteArray& Doc)
{
    QFile F(File);
    return F.open(QIODevice::WriteOnly) && F.write(Doc) == Doc.size();
}

const std::vector<TEntryPoint>& EntryPoints()
{
    static const std::vector<TEntryPoint> Rows = {
        {"the package description",
         "<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">",
         {},
         "Info.xml of \"%1\"",
         [](const QByteArray& Doc, const QString& File) {
             trvtest::WriteZip(File, {{QStringLiteral("Info.xml"), Doc}});
             sk::TSkyrandelPackage::OpenPackage(File);
         }},
        {"the base-data description",
         "<basePkg>",
         {},
         "Info.xml",
         [](const QByteArray& Doc, const QString&) { sk::TBasePkgInfo().Parse(Text(Doc)); }},
        {"the base data of a country",
         "<basePkg>",
         {},
         "%1/Info.xml",
         [](const QByteArray& Doc, const QString& File) {
             ASSERT_TRUE(QDir().mkpath(File));
             ASSERT_TRUE(Written(File + "/Info.xml", Doc));
             sk::TBasePkg Country(File);
         }},
        {"a data-layer description",
         "<layer>",
         {},
         "The data-layer description",
         [](const QByteArray& Doc, const QString&) { sk::TLayerInfoFactory::GetObject(Text(Doc)); }},
        {"place names",
         "<pins>",
         {},
         "%1",
         [](const QByteArray& Doc, const QString& File) {
             ASSERT_TRUE(Written(File + ".xml", Doc));
             sk::TPlaceNamePins().LoadFromFile(File + ".xml");
         },
         sk::TPlaceNamePins::PinsXmlLimits.MaxNodes},
        {"place names as text",
         "<pins>",
         {},
         "Place names",
         [](const QByteArray& Doc, const QString&) { sk::TPlaceNamePins().LoadXmlText(Text(Doc)); },
         sk::TPlaceNamePins::PinsXmlLimits.MaxNodes},
        {"the listing reply",
         "<listing>",
         {},
         "The listing reply",
         [](const QByteArray& Doc, const QString&) { sk::TListing().Parse(Text(Doc)); },
         sk::TListing::ListingXmlLimits.MaxNodes},
        {"the sign-in reply",
         "<info>",
         {},
         "The sign-in reply",
         [](const QByteArray& Doc, const QString&) {
             QString Name, Email, Token, Level;
             sk::TLoginStatus Status;
             sk::TUserInfoXml::Parse(Text(Doc), Name, Email, Token, Level, Status);
         }},
        {"the download address reply",
         "<downloadinfo>",
         {},
         "The download address reply",
         [](const QByteArray& Doc, const QString&) {
             QString Url;
             sk::TDownloadUrlStatus Status;
             sk::TDownloadUrlXml::Parse(Text(Doc), Url, Status);
         }},
        {"the base-data information reply", "<info status=\"OK\">",
         "<version>3</version><code>NZ</code><link>http://127.0.0.1/NZ.zip</link>",
         "The base-data information reply",
         [](const QByteArray& Doc, const QString&) {
             std::unique_ptr<sk::TBaseDataInfo> Info;
             sk::TBaseDataInfoStatus Status;
             sk::TBaseDataInfoXml::Parse(Text(Doc), Info, Status);
         }},
        {"the version reply",
         "<version>",
         {},
         "the version reply",
         [](const QByteArray& Doc, const QString&) {
             skv::TUpdateCheck::IsNewer(trv::TByteArray(Doc.begin(), Doc.end()), QStringLiteral("1.0"));
         }},
        {"the installation settings",
         "<install>",
         {},
         "%1",
         [](const QByteArray& Doc, const QString& File) { skv::TInstallSettings::Parse(Doc, File); }},
        {"the places database",
         "<placesDb>",
         {},
         "%1",
         [](const QByteArray& Doc, const QString& File) { skv::TMyPlacesDatabase().LoadBytes(Doc, File); },
         skv::TMyPlacesDatabase::PlacesXmlLimits.MaxNodes},
        {"places as text",
         "<placesDb>",
         {},
         "Places text",
         [](const QByteArray& Doc, const QString&) { skv::TMyPlacesDatabase().LoadText(Text(Doc)); },
         skv::TMyPlacesDatabase::PlacesXmlLimits.MaxNodes},
        {"a gradient definition",
         "<gradient>",
         {},
         "gradient definition",
         [](const QByteArray& Doc, const QString&) {
             gpn::TGradientDataFactory::GetObject()->LoadFromText(Text(Doc));
         }},
        {"a colour calculator",
         "<c colorCalcType=\"GradientColorCalculator\">",
         {},
         "colour calculator",
         [](const QByteArray& Doc, const QString&) {
             gpn::ColorCalcPersistLoadString(
                 gpn::TColorCalcPersistFactory::GetPersist(QStringLiteral("GradientColorCalculator")),
                 gpn::TGradientColorCalculatorFactory::GetObject(), Text(Doc));
         }},
        {"the interface bookmarks",
         "<bookmarks>",
         {},
         "%1",
         [](const QByteArray& Doc, const QString& File) {
             ASSERT_TRUE(Written(File, Doc));
             trv::TUIBookmarkXMLDbLoader Loader(File);
         }},
    };
    return Rows;
}

class XmlEntryPoints : public testing::TestWithParam<size_t>
{
protected:
    const TEntryPoint& Row() const { return EntryPoints()[GetParam()]; }
    QString Refusal(const QByteArray& Doc)
    {
        const QString File = FDir.filePath(QStringLiteral("doc%1").arg(FCount++));
        const QString Message = trvtest::MessageOf([&] { Row().Read(Doc, File); });
        if (!Row().Source)
            EXPECT_EQ(Message, QStringLiteral("<no exception>"));
        return QString(Message).replace(File + ".xml", File); // the place names' own extension
    }
    QString Source(int Number) const
    {
        return QString::fromLatin1(Row().Source).arg(FDir.filePath(QStringLiteral("doc%1").arg(Number)));
    }
    // The row's reader refuses Doc for Reason, naming where it came from.
    void ExpectRefused(const QByteArray& Doc, const char* Reason)
    {
        SCOPED_TRACE(Row().Name);
        const QString Message = Refusal(Doc);
        if (!Row().Source)
            return;
        EXPECT_TRUE(Message.contains(Source(FCount - 1) + " is not read: " + Reason))
            << Message.toStdString();
    }
    QTemporaryDir FDir;
    int FCount = 0;
};

TEST_P(XmlEntryPoints, RefuseAnEntityBombBeforeExpandingIt)
{
    const QByteArray Bomb = trvtest::EntityBombXml(Row().RootStart, Row().Body);
    ASSERT_LT(Bomb.size(), 16 * 1024);
    ExpectRefused(Bomb, "it declares entities");
}

// One level over the bound: a reader that misses the step builds it in a
// blink and fails here, rather than at the test's time limit.
TEST_P(XmlEntryPoints, RefuseNestingTooDeep)
{
    ExpectRefused(trvtest::DeeplyNestedXml(Row().RootStart, trv::XmlMaxDepth, Row().Body),
                  "its elements nest deeper than 256 levels");
}

// Defaults of an internal subset, which a DOM copies into every element.
TEST_P(XmlEntryPoints, RefuseAnInternalSubset)
{
    ExpectRefused(trvtest::AttributeDefaultsXml(Row().RootStart, Row().Body),
                  "its document type declaration has an internal subset");
}

// Markup that namespace processing refuses does not end the depth check.
TEST_P(XmlEntryPoints, RefuseNestingTooDeepAfterANamespaceFault)
{
    ExpectRefused(trvtest::NamespaceFaultThenDeepXml(Row().RootStart, "<p:x/>", trv::XmlMaxDepth, Row().Body),
                  "its elements nest deeper than 256 levels");
}

TEST_P(XmlEntryPoints, RefuseTooManyAttributes)
{
    ExpectRefused(trvtest::ManyAttributesXml(Row().RootStart, trv::XmlMaxAttributes + 1, Row().Body),
                  "an element has more than 256 attributes");
}

// One node past the reader's budget, in empty elements: a reader that
// builds a DOM without the budget builds them all.
TEST_P(XmlEntryPoints, RefuseMoreNodesThanTheBudget)
{
    ExpectRefused(trvtest::ManyNodesXml(Row().RootStart, Row().MaxNodes, Row().Body), "it has more than");
}

INSTANTIATE_TEST_SUITE_P(Table, XmlEntryPoints, testing::Range(size_t(0), EntryPoints().size()),
                         [](const testing::TestParamInfo<size_t>& Info) {
                             std::string Name;
                             for (const char C : std::string(EntryPoints()[Info.param].Name))
                                 if (std::isalnum(static_cast<unsigned char>(C)))
                                     Name += C;
                             return Name;
                         });

// A plain document type declaration, without declarations, still reads.
TEST(XmlEntryPoints, APlainDocumentTypeStillReads)
{
    sk::TPlaceNamePins Pins;
    Pins.LoadXmlText(QString::fromUtf8(
        trvtest::PlainDoctypeXml("<pins>", "<pin lat=\"-41\" lon=\"174\" name=\"Pōneke\"/>")));
    EXPECT_EQ(Pins.Count(), 1);
}

} // namespace
