/*
 * Exercises TTrevConfig, a typed value store kept as an XML tree under a TrvConfig root. Dotted
 * paths name nested elements, and a read can fail on the path, the stored type or the stored text.
 * Depending on the error action, such a failure is raised, recorded in LastError or handed to an
 * event. Writes stay in memory until Save or SaveCopy, so the round-trip cases save first and then
 * open a second object on the same path. Most cases share a fixture with a temporary folder; the
 * last two use file names derived from a location kind, a product and a name.
 */
#include "trvConfig.h"

#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"
#include "trvXml.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

using namespace trv;
using coretest::MessageOf;

namespace {

// GoogleTest builds a fresh fixture for each test, so each gets its own folder and many tests can
// reuse the name a.TrvConfig without seeing one another's values.
class ConfigTest : public testing::Test
{
protected:
    // Only builds the path. The file need not exist, which the creation tests rely on.
    QString FileIn(const QString& Name) const { return Dir.filePath(Name); }
    QTemporaryDir Dir;
};

// A failed open is reported but does not stop the helper, so the caller then gets empty bytes and
// fails again on the content check.
QByteArray ReadConfigBytes(const QString& Path)
{
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST_F(ConfigTest, AMissingFileIsCreatedHoldingOnlyTheEmptyRoot)
{
    const QString path = FileIn(QStringLiteral("new.TrvConfig"));
    {
        // Opening alone must create the file: nothing is written or saved in this scope, yet the
        // bytes are read from disk afterwards.
        TTrevConfig config(path);
        EXPECT_TRUE(config.IsNewDocument());
        EXPECT_EQ(config.Filename(), path);
    }
    const QByteArray text = ReadConfigBytes(path);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"?>")) << text.constData();
    const QDomDocument doc = XmlParseDocument(text, path);
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("TrvConfig"));
    EXPECT_FALSE(doc.documentElement().hasChildNodes());
    // The second opening finds the file made by the first, so the document no longer counts as
    // new.
    EXPECT_FALSE(TTrevConfig(path).IsNewDocument());
}

struct OpenFailureRow
{
    // Raw bytes of the whole file, written before the opening is tried.
    const char* Content;
    // The part of the message after the fixed prefix, which tells a wrong root from unreadable
    // XML.
    const char* Detail;
};

class ConfigOpenFailures : public ConfigTest, public testing::WithParamInterface<OpenFailureRow>
{
};

TEST_P(ConfigOpenFailures, NameTheReason)
{
    const QString path = coretest::WriteBytes(Dir, QStringLiteral("bad.TrvConfig"), GetParam().Content);
    // The constructor itself must throw; a half-opened object is never handed to the caller.
    EXPECT_EQ(MessageOf([&] { TTrevConfig config(path); }),
              QStringLiteral("Unable to create or open configuration file - ") +
                  QLatin1String(GetParam().Detail));
}

// The first two rows are well-formed XML with a wrong root, and trvconfig shows that the root name
// is matched case-sensitively. The third never closes its open element, so parsing fails before
// the root can be judged.
INSTANTIATE_TEST_SUITE_P(Config, ConfigOpenFailures,
                         testing::Values(OpenFailureRow{"<?xml version=\"1.0\"?><Settings/>",
                                                        "configuration file is not in the correct format"},
                                         OpenFailureRow{"<?xml version=\"1.0\"?><trvconfig/>",
                                                        "configuration file is not in the correct format"},
                                         OpenFailureRow{"<TrvConfig><open></TrvConfig>",
                                                        "unable to load configuration file"}));

TEST_F(ConfigTest, ABaseFileThatCannotBeWrittenFailsTheOpening)
{
    // The parent folders do not exist and a plain path does not get them created, so writing the
    // initial file fails.
    EXPECT_EQ(MessageOf([&] { TTrevConfig config(FileIn(QStringLiteral("no/such/folder/a.TrvConfig"))); }),
              QStringLiteral(
                  "Unable to create or open configuration file - can not create base configuration file"));
}

TEST_F(ConfigTest, IntegerValuesAreElementsAlongThePathWithTheirType)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    EXPECT_TRUE(config.WriteInteger(QStringLiteral("Window.Left"), 42));
    // Walks the DOM directly instead of reading through config, which pins the stored layout:
    // Window.Left becomes a Left element inside Window, with the value as text and the type as an
    // attribute.
    const QDomElement left = config.Document()
                                 .documentElement()
                                 .firstChildElement(QStringLiteral("Window"))
                                 .firstChildElement(QStringLiteral("Left"));
    // Fatal on purpose, since the checks below mean nothing on a null element.
    ASSERT_FALSE(left.isNull());
    EXPECT_EQ(left.text(), QStringLiteral("42"));
    EXPECT_EQ(left.attribute(QStringLiteral("DataType")), QStringLiteral("Integer"));
    EXPECT_EQ(config.ReadInteger(QStringLiteral("Window.Left")), 42);

    // No error action has been set, so the mismatch is raised. LastError is filled in as well, so
    // code that catches the exception can still ask for the error code.
    const QString message = MessageOf<ETrevConfig>([&] { config.ReadString(QStringLiteral("Window.Left")); });
    EXPECT_EQ(message, QStringLiteral("TREV configuration error: Type mismatch - Window.Left"));
    EXPECT_EQ(config.LastError(), eTypeMismatch);
}

TEST_F(ConfigTest, DefaultReadsStoreTheDefaultForMissingOrUnfitValues)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    EXPECT_EQ(config.ReadInteger(QStringLiteral("Window.Top"), 7), 7);
    EXPECT_EQ(config.LastError(), eSuccess);
    TCfgValue value;
    // Reading as dtGeneral accepts a value of another type and reports the stored one. It shows
    // that the default 7 was written as an Integer rather than merely returned.
    ASSERT_TRUE(config.Read(QStringLiteral("Window.Top"), value, dtGeneral));
    EXPECT_EQ(value.Data, QStringLiteral("7"));
    EXPECT_EQ(value.DataType, dtInteger);

    config.WriteString(QStringLiteral("Window.Title"), QStringLiteral("x"));
    EXPECT_TRUE(config.ReadBoolean(QStringLiteral("Window.Title"), true))
        << "a type mismatch takes the default";
    // This overload has no default to fall back on and errors are raised here, so returning true
    // proves that the string "x" was replaced by a stored Boolean.
    EXPECT_EQ(config.ReadBoolean(QStringLiteral("Window.Title")), true);
    EXPECT_EQ(config.ReadString(QStringLiteral("Window.Name"), QStringLiteral("main")),
              QStringLiteral("main"));
    EXPECT_DOUBLE_EQ(config.ReadFloat(QStringLiteral("Window.Scale"), 1.5), 1.5);
    EXPECT_EQ(config.ErrorAction(), eaExcept) << "the caller's action is restored";
}

TEST_F(ConfigTest, RecordedErrorsTellAMissingPathFromAMissingValue)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    // With eaDefault a failed read throws nothing: it returns an empty string or 0, and LastError
    // holds the reason.
    config.SetErrorAction(eaDefault);
    EXPECT_EQ(config.ReadString(QStringLiteral("A.B")), QString());
    // Element A itself is missing, so the path is at fault. Once A.C is written below, A exists
    // and the same A.B fails as a missing value instead.
    EXPECT_EQ(config.LastError(), ePathDoesntExist);
    EXPECT_EQ(config.LastErrorData(), QStringLiteral("A.B"));

    config.WriteString(QStringLiteral("A.C"), QStringLiteral("c"));
    EXPECT_EQ(config.ReadInteger(QStringLiteral("A.B")), 0);
    EXPECT_EQ(config.LastError(), eValueDoesntExist);
    EXPECT_FALSE(config.ValueExists(QStringLiteral("A.B")));
    EXPECT_TRUE(config.ValueExists(QStringLiteral("A.C")));
    // The successful check resets the error left by the failed lookups, so LastError describes the
    // latest call and does not accumulate.
    EXPECT_EQ(config.LastError(), eSuccess);
}

struct BooleanRow
{
    const char* Stored;
    // Whether the text is accepted as a Boolean. When it is not, Value holds the fallback, false.
    bool Valid;
    bool Value;
};

class ConfigBooleans : public ConfigTest, public testing::WithParamInterface<BooleanRow>
{
};

TEST_P(ConfigBooleans, ReadAsTheOriginalWrites)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    config.SetErrorAction(eaDefault);
    // The general Write takes text and type separately and stores the text unchecked, which is how
    // a row like "yes" gets in under dtBoolean. The fault shows up on reading.
    config.Write(QStringLiteral("Flag"), QLatin1String(GetParam().Stored), dtBoolean);
    EXPECT_EQ(config.ReadBoolean(QStringLiteral("Flag")), GetParam().Value);
    EXPECT_EQ(config.LastError(), GetParam().Valid ? eSuccess : eInvalidData);
    if (!GetParam().Valid) {
        EXPECT_EQ(config.LastErrorData(), QLatin1String(GetParam().Stored)) << "the data names the value";
    }
}

// Both -1 and 1 count as true, and TRUE shows that capitals are accepted. Other numbers are not
// treated as true: "2" is invalid data and reads as false.
INSTANTIATE_TEST_SUITE_P(Config, ConfigBooleans,
                         testing::Values(BooleanRow{"-1", true, true}, BooleanRow{"1", true, true},
                                         BooleanRow{"TRUE", true, true}, BooleanRow{"false", true, false},
                                         BooleanRow{"0", true, false}, BooleanRow{"yes", false, false},
                                         BooleanRow{"2", false, false}));

TEST_F(ConfigTest, InvalidNumbersFailTheTypeCheckInsteadOfTheConversion)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    config.SetErrorAction(eaDefault);
    // 99999999999 is made of digits only but exceeds a 32-bit integer, so the check must cover
    // range as well as form. Among the floats, an empty text, a lower-case e, a leading space, inf
    // and hex are refused, and "1,5" fails while the decimal separator is a point.
    const struct
    {
        const char* Text;
        TCfgDataType Type;
    } rows[] = {{"99999999999", dtInteger}, {"-", dtInteger}, {"1-2", dtInteger},
                {"1.2.3", dtFloat},         {"E", dtFloat},   {"", dtFloat},
                {"1e5", dtFloat},           {"1,5", dtFloat}, {" 2.5", dtFloat},
                {"inf", dtFloat},           {"0x10", dtFloat}};
    for (const auto& row : rows) {
        config.Write(QStringLiteral("N"), QLatin1String(row.Text), row.Type);
        EXPECT_FALSE(config.VerifyValue(QStringLiteral("N"), row.Type)) << row.Text;
        EXPECT_EQ(config.LastError(), eInvalidData) << row.Text;
        // Reading the same bad text must also stay quiet, so no conversion exception may escape
        // past the recorded error.
        EXPECT_NO_THROW(row.Type == dtInteger ? config.ReadInteger(QStringLiteral("N"))
                                              : config.ReadFloat(QStringLiteral("N")));
    }
}

TEST_F(ConfigTest, FloatsFollowTheNumberRule)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    config.SetErrorAction(eaDefault);
    // A sign may lead the number or the exponent, and the exponent letter is a capital E.
    for (const char* text : {"2.5", "-3", "12.5E3", "+0.25", "1E-7"}) {
        config.Write(QStringLiteral("N"), QLatin1String(text), dtFloat);
        EXPECT_TRUE(config.VerifyValue(QStringLiteral("N"), dtFloat)) << text;
    }
    // Taken before the separator is changed, because FormatSettings is shared with the code under
    // test and not local to this body.
    TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    config.Write(QStringLiteral("N"), QStringLiteral("2,5"), dtFloat);
    EXPECT_TRUE(config.VerifyValue(QStringLiteral("N"), dtFloat));
    // The comma is valid now, so the lower-case e is what makes this text fail.
    config.Write(QStringLiteral("N"), QStringLiteral("2,5e1"), dtFloat);
    EXPECT_FALSE(config.VerifyValue(QStringLiteral("N"), dtFloat));
}

TEST_F(ConfigTest, GeneralValuesReadOnlyAsGeneral)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    // Without a type argument the value is stored as dtGeneral.
    config.Write(QStringLiteral("Plain"), QStringLiteral("12"));
    TCfgValue value;
    EXPECT_TRUE(config.Read(QStringLiteral("Plain"), value, dtGeneral));
    EXPECT_EQ(value.Name, QStringLiteral("Plain"));
    EXPECT_EQ(value.DataType, dtGeneral);
    // The text 12 would pass as an integer, but the stored type decides. The reverse is allowed:
    // an Integer value can be read as dtGeneral.
    EXPECT_FALSE(config.VerifyValue(QStringLiteral("Plain"), dtInteger));
    EXPECT_EQ(config.LastError(), eTypeMismatch);
}

TEST_F(ConfigTest, RelativePathsJoinTheCurrentPathAndNamesAreTrimmed)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    // Blanks around the dot are dropped, so this creates Window and Left, the names the later
    // reads use.
    config.WriteInteger(QStringLiteral("Window . Left"), 5);
    config.SetCurrentPath(QStringLiteral("Window"));
    // A leading dot makes the path relative: with current path Window, .Left resolves to
    // Window.Left. Paths without it still start at the root.
    EXPECT_EQ(config.ReadInteger(QStringLiteral(".Left")), 5);
    config.WriteInteger(QStringLiteral(".Top"), 6);
    EXPECT_EQ(config.ReadInteger(QStringLiteral("Window.Top")), 6);
    // One child under the root means that the absolute and relative writes shared a single Window
    // element.
    EXPECT_EQ(config.Document().documentElement().childNodes().count(), 1);
}

TEST_F(ConfigTest, ErrorEventsDecideWhetherToRaise)
{
    TTrevConfig config(FileIn(QStringLiteral("a.TrvConfig")));
    config.SetErrorAction(eaEvent);
    QString seenPath;
    TCfgError seenError = eSuccess;
    bool raise = false;
    // The handler answers through RaiseError. It captures raise by reference, so changing that
    // variable later switches the behaviour without installing a new handler.
    config.SetErrorEvent([&](void* Sender, const QString& Path, TCfgError Error, bool& RaiseError) {
        EXPECT_EQ(Sender, &config);
        seenPath = Path;
        seenError = Error;
        RaiseError = raise;
    });
    EXPECT_EQ(config.ReadInteger(QStringLiteral("X.Y")), 0);
    EXPECT_EQ(seenPath, QStringLiteral("X.Y"));
    EXPECT_EQ(seenError, ePathDoesntExist);
    raise = true;
    // X sits directly under the root, which exists, so this is a missing value, whereas X.Y above
    // was a missing path.
    EXPECT_EQ(MessageOf<ETrevConfig>([&] { config.ReadInteger(QStringLiteral("X")); }),
              QStringLiteral("TREV configuration error: Value does not exist - X"));
}

TEST_F(ConfigTest, NamesXmlCannotHoldAreRefusedSoTheFileStaysReadable)
{
    const QString path = FileIn(QStringLiteral("a.TrvConfig"));
    {
        TTrevConfig config(path);
        config.SetErrorAction(eaDefault);
        // The three refusals are an empty name between the dots, a name starting with a digit and
        // a name containing markup. Stored as tags, they would make the saved file unparsable.
        EXPECT_FALSE(config.WriteString(QStringLiteral("A..B"), QStringLiteral("x")));
        EXPECT_FALSE(config.WriteString(QStringLiteral("1st"), QStringLiteral("x")));
        EXPECT_FALSE(config.WriteString(QStringLiteral("a<b"), QStringLiteral("x")));
        EXPECT_EQ(config.LastError(), ePathDoesntExist);
        // Markup characters are fine in a value, since text can be escaped where an element name
        // cannot.
        EXPECT_TRUE(config.WriteString(QStringLiteral("ok"), QStringLiteral("<&>")));
        config.Save();
    }
    TTrevConfig again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("ok")), QStringLiteral("<&>"));
}

TEST_F(ConfigTest, SavedValuesReadBackInAnyNumberFormat)
{
    TFormatSettingsGuard guard;
    // The comma stays in force for both saving and reading back, so the float must survive
    // whichever separator its text uses.
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    const QString path = FileIn(QStringLiteral("a.TrvConfig"));
    {
        TTrevConfig config(path);
        config.WriteFloat(QStringLiteral("View.Scale"), 2.5);
        config.WriteString(QStringLiteral("View.Name"), QStringLiteral("Südinsel"));
        config.WriteBoolean(QStringLiteral("View.Grid"), true);
        config.WriteInteger(QStringLiteral("View.Zoom"), -3);
        config.Save();
    }
    TTrevConfig config(path);
    EXPECT_DOUBLE_EQ(config.ReadFloat(QStringLiteral("View.Scale")), 2.5);
    EXPECT_EQ(config.ReadString(QStringLiteral("View.Name")), QStringLiteral("Südinsel"));
    EXPECT_TRUE(config.ReadBoolean(QStringLiteral("View.Grid")));
    EXPECT_EQ(config.ReadInteger(QStringLiteral("View.Zoom")), -3);
    // The stored float is not a string, so the mismatch yields the default rather than the
    // number's text.
    EXPECT_EQ(config.ReadString(QStringLiteral("View.Scale"), QStringLiteral("?")), QStringLiteral("?"));
}

TEST_F(ConfigTest, SaveCopyLeavesTheFileNameAndTheFileAlone)
{
    const QString path = FileIn(QStringLiteral("a.TrvConfig"));
    const QString copy = FileIn(QStringLiteral("b.TrvConfig"));
    TTrevConfig config(path);
    config.WriteInteger(QStringLiteral("V"), 1);
    config.SaveCopy(copy);
    EXPECT_EQ(config.Filename(), path);
    EXPECT_EQ(TTrevConfig(copy).ReadInteger(QStringLiteral("V")), 1);
    // The value went into the copy only; the object's own file still has the content it was
    // created with.
    EXPECT_FALSE(TTrevConfig(path).ValueExists(QStringLiteral("V"))) << "writes stay in memory until saved";
    EXPECT_THROW(config.SaveCopy(FileIn(QStringLiteral("missing/c.TrvConfig"))), ETrevXml);
}

TEST(ConfigFiles, ProductFilesLiveInTheMakersFolder)
{
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                 .filePath(QStringLiteral("Trevalonics/P/N.TrvConfig"));
    EXPECT_EQ(TTrevConfig::GenFileName(vPrivate, QStringLiteral("P"), QStringLiteral("N")), expected);
    // This test uses the real per-user location rather than a temporary folder, so a leftover from
    // an earlier run would break the checks for a missing and a new file.
    QFile::remove(expected);
    EXPECT_FALSE(TTrevConfig::ConfigFileExists(vPrivate, QStringLiteral("P"), QStringLiteral("N")));
    {
        TTrevConfig config(vPrivate, QStringLiteral("P"), QStringLiteral("N"));
        EXPECT_EQ(config.Filename(), expected);
        EXPECT_TRUE(config.IsNewDocument());
    }
    EXPECT_TRUE(TTrevConfig::ConfigFileExists(vPrivate, QStringLiteral("P"), QStringLiteral("N")));
    QFile::remove(expected);
}

TEST(ConfigFiles, PublicFilesLiveInTheSharedDataFolder)
{
    QTemporaryDir shared;
    // The first function captures the variable and the second puts it back. The optional keeps
    // unset apart from set but empty, which qgetenv alone cannot tell. Being declared after
    // shared, the guard is destroyed before the folder it points to.
    const trvtest::TRestoreGuard<std::optional<QByteArray>> guard(
        [] {
            return qEnvironmentVariableIsSet("XDG_DATA_DIRS") ? std::optional(qgetenv("XDG_DATA_DIRS"))
                                                              : std::nullopt;
        },
        [](const std::optional<QByteArray>& Saved) {
            Saved ? qputenv("XDG_DATA_DIRS", *Saved) : qunsetenv("XDG_DATA_DIRS");
        });
    // Must come before GenFileName, which takes the public folder from this variable.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(shared.path()));
    const QString expected = QDir(shared.path()).filePath(QStringLiteral("Trevalonics/P/N.TrvConfig"));
    EXPECT_EQ(TTrevConfig::GenFileName(vPublic, QStringLiteral("P"), QStringLiteral("N")), expected);
    EXPECT_FALSE(TTrevConfig::ConfigFileExists(vPublic, QStringLiteral("P"), QStringLiteral("N")));
    TTrevConfig config(vPublic, QStringLiteral("P"), QStringLiteral("N"));
    // The shared folder started out empty, so the parent folders of the file were created on the
    // way, unlike for a plain path.
    EXPECT_TRUE(TTrevConfig::ConfigFileExists(vPublic, QStringLiteral("P"), QStringLiteral("N")));
}
