/*
 * Checks version numbers of four parts, read from texts, integers and files, and the search for
 * switches in a list of command line parameters. Versions come from TVersionNumberFactory as
 * IVersionNumberPtr, and the tests look at their parts, their text and their order. A malformed
 * text raises an exception, while a file without a version gives a null pointer, so callers have
 * two kinds of failure to handle. The command line tests mostly pass their own lists; the last one
 * compares with the arguments of the running program.
 */
#include "trvVersionNumber.h"
#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"
#include "trvCommandLine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace trv;
using coretest::MessageOf;

TEST(VersionNumber, ParsesAndWritesFourParts)
{
    const IVersionNumberPtr v = TVersionNumberFactory::GetInstance("1.2.3.4");
    EXPECT_EQ(v->Get_Major(), 1);
    EXPECT_EQ(v->Get_Minor(), 2);
    EXPECT_EQ(v->Get_Release(), 3);
    EXPECT_EQ(v->Get_Build(), 4);
    EXPECT_EQ(v->ToString(), "1.2.3.4");
    // Blanks around a part are dropped on reading and do not come back in the written text.
    EXPECT_EQ(TVersionNumberFactory::GetInstance("1. 2 .3 . 4")->ToString(), "1.2.3.4");
    // The factory call with four integers accepts a negative part and writes it with its sign.
    EXPECT_EQ(TVersionNumberFactory::GetInstance(-1, 0, 7, 2)->ToString(), "-1.0.7.2");
}

namespace {

class BadVersion : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(BadVersion, RaisesWithTheRejectedText)
{
    const QString text = QString::fromUtf8(GetParam());
    try {
        TVersionNumberFactory::GetInstance(text);
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below sees only what GetInstance raised.
        FAIL() << "accepted " << GetParam();
    } catch (const EInvalidVersionNumberString& e) {
        // The exception carries the text as it was given, both on its own and quoted inside the
        // message.
        EXPECT_EQ(e.VersionString(), text);
        EXPECT_EQ(e.Message(), "Invalid version string \"" + text + "\"");
    }
}

// Too few or too many parts, an empty part, a letter after a digit and a dot at the end are all
// refused. 99999999999 is made of digits only but does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Texts, BadVersion,
                         ::testing::Values("1.2.3", "1.2.3.4.5", "1..3.4", "1.2a.3.4", "", "1.2.3.4.",
                                           "99999999999.0.0.0"));

TEST(VersionNumber, CompareTo)
{
    struct Case
    {
        const char* A;
        const char* B;
        int Expected;
    };
    const Case cases[] = {{"2.0.0.0", "1.9.9.9", 1},  {"1.2.3.4", "1.2.3.5", -1}, {"1.2.3.4", "1.2.3.4", 0},
                          {"1.10.0.0", "1.9.0.0", 1}, {"1.2.4.0", "1.2.3.9", 1},  {"0.0.0.1", "0.0.1.0", -1}};
    for (const Case& c : cases) {
        const auto a = TVersionNumberFactory::GetInstance(c.A);
        const auto b = TVersionNumberFactory::GetInstance(c.B);
        EXPECT_EQ(a->CompareTo(*b), c.Expected) << c.A << " vs " << c.B;
        // Swapping the two sides must flip the sign, and equal versions stay at 0.
        EXPECT_EQ(b->CompareTo(*a), -c.Expected) << c.B << " vs " << c.A;
    }
}

TEST(VersionNumber, FileVersions)
{
    // A plain text file carries no version.
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The content looks like a version on purpose: the words of a file must not be taken for its
    // version.
    text.write("Version 1.2.3.4 of nothing\n");
    text.close();
    EXPECT_EQ(TVersionNumberFactory::GetInstanceWithFileVersion(text.fileName()), nullptr);
    EXPECT_EQ(TVersionNumberFactory::GetInstanceWithFileVersion("/no/such/file"), nullptr);
    const IVersionNumberPtr own = TVersionNumberFactory::GetInstanceWithAppVersion();
    // An ASSERT, because the pointer is used right below and the factory may return null.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ToString(), TVersionNumberFactory::GetInstanceWithFileVersion("")->ToString());
    // A result of 1 means strictly greater, so the program's own version must be above 0.0.0.1.
    EXPECT_GE(own->CompareTo(*TVersionNumberFactory::GetInstance("0.0.0.1")), 1);
}

TEST(CommandLine, FindsSwitchesWithoutRegardToCase)
{
    const QStringList params{"-Delay", "-clear"};
    EXPECT_TRUE(TCommandLine::HasParam(params, "delay"));
    EXPECT_TRUE(TCommandLine::HasParam(params, "-delay"));
    EXPECT_TRUE(TCommandLine::HasParam(params, "-CLEAR"));
    EXPECT_FALSE(TCommandLine::HasParam(params, "dela"));
    // Positions count from 1: "-clear" is the second entry and gives 2. A switch that is not found
    // gives -1.
    EXPECT_EQ(TCommandLine::GetParamIndex(params, "clear"), 2);
    EXPECT_EQ(TCommandLine::GetParamIndex(params, "x"), -1);
    EXPECT_FALSE(TCommandLine::HasParam(QStringList{"delay"}, "delay")); // a switch needs its dash
}

TEST(CommandLine, ValuesOfSwitches)
{
    EXPECT_EQ(TCommandLine::GetParam(QStringList{"-out", "c:\\data"}, "out"), "c:\\data");
    EXPECT_EQ(TCommandLine::GetParam(QStringList{"x", "-out"}, "out"), "");
    EXPECT_EQ(MessageOf([] {
                  // Without a default a missing switch raises an exception; with a third argument
                  // that default is returned instead.
                  TCommandLine::GetParam(QStringList{"-out", "x"}, "missing");
              }),
              "Param \"missing\" not found");
    EXPECT_EQ(TCommandLine::GetParam(QStringList{"-out", "x"}, "missing", "def"), "def");
    EXPECT_EQ(TCommandLine::GetParam(QStringList{"-OUT", "x"}, "out", "def"), "x");
}

TEST(CommandLine, FullStringQuotesParametersWithBlanks)
{
    // Quotes go only around the parameter that contains blanks; the switches stay as they are.
    EXPECT_EQ(TCommandLine::GetFullString(QStringList{"-open", "My Maps/a b.map", "-delay"}),
              "-open \"My Maps/a b.map\" -delay");
    EXPECT_EQ(TCommandLine::GetFullString(QStringList{}), "");
}

TEST(CommandLine, ReadsTheProgramsArguments)
{
    // The first argument is the program itself, so mid(1) leaves it out.
    EXPECT_EQ(TCommandLine::Params(), QCoreApplication::arguments().mid(1));
}
