/*
 * Exercises a list of named map points kept as XML, and the application model that loads and saves
 * that file. The PlacesDb tests drive TMyPlacesDatabase directly: text, bytes or a file go in,
 * places, problem strings and events come out, and SaveText or SaveToFile turns the list back into
 * XML. The AppModelPlaces tests go through TModelFixture, where a change event from the model's
 * list writes the file at once, and a backup is made before the first save over a file that did
 * not read whole. Tests that touch the disk take their folder from TestDir, which empties it
 * first.
 */
#include "skvPlace.h"
#include "TestSupport.h"
#include "TestUserTexts.h"
#include "skvAppModel.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace skv;

namespace {

// A file in the stored format, with the cases a reader meets: no colour, no
// group, the signed form of a colour, a capital "Place", another element, a
// place without "countryCode" and a latitude that is not a number.
const char* const Fixture = R"(<?xml version="1.0"?>
<placesDb>
  <place name="Home" lat="-36.84853" lon="174.76349" countryCode="NZ" color="4294901760" group="North"/>
  <place name="Farm" lat="-45.5" lon="170.25" countryCode="NZ"/>
  <Place name="Ignored" lat="1" lon="2" countryCode="NZ"/>
  <note>not a place</note>
  <place name="Signed red" lat="-41" lon="175" countryCode="nz" color="-65536" group="South"/>
  <place name="No country" lat="-41" lon="175"/>
  <place name="Bad latitude" lat="north" lon="175" countryCode="NZ"/>
  <place name="Fiji" lat="-18.1" lon="178.4" countryCode="FJ" group="North"/>
</placesDb>
)";

// Empties the folder before handing it out, so files of an earlier run cannot change a result.
// Loops that build a TModelFixture under the same name in each pass rely on this: a backup left by
// one case would otherwise shift the backup name the next case expects.
QString TestDir(const QString& Name)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/places/") + Name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
// Comparing the result with non-empty bytes therefore also proves that the file exists.
QByteArray ReadPlacesBytes(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because a gtest ASSERT needs it. A failed open leaves only this helper, and the
// calling test goes on. The bytes are on disk when it returns, as the QFile closes in its
// destructor.
void WritePlacesBytes(const QString& FileName, const QByteArray& Data)
{
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Data);
}

// The place is tied to Db but is in no list until the caller passes it to Add, which takes over
// the ownership. The colour is not set here, so it stays at the default 0xFF000000 that several
// tests count on.
std::unique_ptr<TPlace> NewDbPlace(TMyPlacesDatabase* Db, const QString& Name, double Lat, double Lon,
                                   const QString& Country, const QString& Group = QString())
{
    auto place = std::make_unique<TPlace>(Db);
    place->SetName(Name);
    place->SetLatitude(Lat);
    place->SetLongitude(Lon);
    place->SetCountryCode(Country);
    place->SetGroup(Group);
    return place;
}

// Records every event of a database as "<event> <place name>".
struct TEventLog
{
    // The handlers below capture this, so a log must stay where it was built. Declare it after its
    // database: it is then destroyed first, and its subscriptions go while the database still
    // exists.
    QStringList Lines;
    std::vector<trv::TEventSubscription> Subscriptions;
    explicit TEventLog(TMyPlacesDatabase& Db)
    {
        Subscriptions.push_back(
            Db.OnAdded().Add([this](TMyPlacesDatabase*, TPlace* p) { Lines << "added " + p->Name(); }));
        Subscriptions.push_back(
            Db.OnRemoved().Add([this](TMyPlacesDatabase*, TPlace* p) { Lines << "removed " + p->Name(); }));
        Subscriptions.push_back(Db.OnPlaceChanged().Add(
            [this](TMyPlacesDatabase*, TPlace* p) { Lines << "changed " + p->Name(); }));
    }
};

} // namespace

TEST(PlacesDb, ReadsTheStoredFormatAndSkipsWhatDoesNotRead)
{
    TMyPlacesDatabase db;
    TEventLog log(db);
    db.LoadText(QString::fromUtf8(Fixture));

    struct Want
    {
        const char* Name;
        double Lat, Lon;
        const char* Country;
        trv::TColor32 Color;
        const char* Group;
    };
    // Farm and Fiji have no colour in the text and get 0xFF000000; Farm's missing group reads as
    // empty. Home's 4294901760 and Signed red's -65536 are the same 32 bits, 0xFFFF0000. The
    // country code keeps its case, "nz" included.
    const Want want[] = {
        {"Home", -36.84853, 174.76349, "NZ", 0xFFFF0000, "North"},
        {"Farm", -45.5, 170.25, "NZ", 0xFF000000, ""},
        {"Signed red", -41, 175, "nz", 0xFFFF0000, "South"},
        {"Fiji", -18.1, 178.4, "FJ", 0xFF000000, "North"},
    };
    // An ASSERT, since the loop below would ask for items that do not exist if fewer places had
    // been read.
    ASSERT_EQ(db.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const TPlace* p = db.Item(i);
        EXPECT_EQ(p->Name(), QString::fromUtf8(want[i].Name)) << i;
        EXPECT_EQ(p->Latitude(), want[i].Lat) << i;
        EXPECT_EQ(p->Longitude(), want[i].Lon) << i;
        EXPECT_EQ(p->CountryCode(), QLatin1String(want[i].Country)) << i;
        EXPECT_EQ(p->Color(), want[i].Color) << i;
        EXPECT_EQ(p->Group(), QLatin1String(want[i].Group)) << i;
        EXPECT_EQ(p->Db(), &db) << i;
    }
    // Reading fills each place before it joins the list: no change events.
    EXPECT_EQ(log.Lines, QStringList({"added Home", "added Farm", "added Signed red", "added Fiji"}));
    // The number counts the "place" elements, those skipped included, and passes over "Place" and
    // "note". Home is 1, Farm 2, Signed red 3, so the place without a country is 4 and the one
    // with latitude "north" is 5.
    EXPECT_EQ(db.LoadProblems(), QStringList({"place 4: Invalid Place Node",
                                              "place 5: 'north' is not a valid floating point value"}));
}

TEST(PlacesDb, WritesTheStoredFormat)
{
    TMyPlacesDatabase db;
    db.Add(NewDbPlace(&db, QStringLiteral("Home & \"Farm\""), -36.84853, 174.76349, QStringLiteral("NZ"),
                      QStringLiteral("North")));
    // Add returns a plain pointer to the place the database now owns, so it can still be changed
    // after the move.
    TPlace* red = db.Add(NewDbPlace(&db, QStringLiteral("Red"), 0.1, -170, QStringLiteral("NZ")));
    red->SetColor(0xFFFF0000);
    // Pins the exact text. Colours are written in unsigned decimal, the default 0xFF000000 as
    // 4278190080, and an empty group still gets its attribute. A change of indent, attribute order
    // or number format would show here.
    EXPECT_EQ(db.SaveText(), QStringLiteral(R"(<?xml version="1.0"?>
<placesDb>
    <place name="Home &amp; &quot;Farm&quot;" lat="-36.84853" lon="174.76349" countryCode="NZ" color="4278190080" group="North"/>
    <place name="Red" lat="0.1" lon="-170" countryCode="NZ" color="4294901760" group=""/>
</placesDb>
)"));
}

// What one process writes the next reads back unchanged, non-ASCII names and
// either decimal separator included.
TEST(PlacesDb, AFileReadsBackUnchangedUnderEitherSeparator)
{
    struct Case
    {
        char WriteSeparator;
        char ReadSeparator;
        bool Reads;
    };
    // A separator of '.' or ',' on the writing side meets each one on the reading side. Only a
    // comma file read under a point fails: a point is understood whatever the user's setting, a
    // comma only when it is that setting.
    const Case cases[] = {{'.', '.', true}, {',', ',', true}, {'.', ',', true}, {',', '.', false}};
    const QString dir = TestDir(QStringLiteral("separators"));
    for (const Case& c : cases) {
        // The separator is a process-wide setting. A guard in each pass puts it back, also when an
        // ASSERT leaves the test early, so that later tests do not run with a comma.
        trv::TFormatSettingsGuard guard;
        const QString fileName = dir + QStringLiteral("/MyPlaces.xml");
        {
            // The writing database lives in its own block and is gone before the reading starts,
            // so the file alone carries the values across.
            TMyPlacesDatabase db;
            db.Add(NewDbPlace(&db, QStringLiteral("Ōtautahi Ähren"), -43.5320123456789, 172.63621,
                              QStringLiteral("NZ"), QStringLiteral("Südinsel")));
            trv::FormatSettings().DecimalSeparator = QLatin1Char(c.WriteSeparator);
            db.SaveToFile(fileName);
        }
        trv::FormatSettings().DecimalSeparator = QLatin1Char(c.ReadSeparator);
        TMyPlacesDatabase db;
        db.LoadFromFile(fileName);
        const QString what =
            QStringLiteral("written with %1, read with %2").arg(c.WriteSeparator).arg(c.ReadSeparator);
        if (!c.Reads) {
            // "." comes first and the user's "." cannot read a ",": skipped
            // and reported, never misread.
            EXPECT_EQ(db.Count(), 0) << what.toStdString();
            // Latitude and longitude both hold a comma here, yet one problem is expected: a place
            // is given up at its first bad value, not reported once per attribute.
            EXPECT_EQ(db.LoadProblems().size(), 1) << what.toStdString();
            continue;
        }
        ASSERT_EQ(db.Count(), 1) << what.toStdString();
        EXPECT_EQ(db.Item(0)->Name(), QStringLiteral("Ōtautahi Ähren"));
        // Compared exactly, not within a tolerance. The writer must put out enough digits for the
        // same double to come back; rounding to six decimals would turn -43.5320123456789 into
        // -43.532012 and fail.
        EXPECT_EQ(db.Item(0)->Latitude(), -43.5320123456789) << what.toStdString();
        EXPECT_EQ(db.Item(0)->Longitude(), 172.63621) << what.toStdString();
        EXPECT_EQ(db.Item(0)->Group(), QStringLiteral("Südinsel"));
        EXPECT_TRUE(db.LoadProblems().isEmpty());
    }
}

// A name, group or country code is saved and read back as it was, with
// characters XML cannot hold, and the text that stands in for them, among it.
TEST(PlacesDb, EveryTextReadsBackAsItWas)
{
    const QString fileName = TestDir(QStringLiteral("texts")) + QStringLiteral("/MyPlaces.xml");
    for (const auto& c : trvtest::UserTexts()) {
        SCOPED_TRACE(c.What);
        {
            TMyPlacesDatabase db;
            // The same text goes into name, country code and group, so each of the three
            // attributes must carry it through the file unchanged.
            db.Add(NewDbPlace(&db, c.Text, -41, 174, c.Text, c.Text));
            db.SaveToFile(fileName);
        }
        TMyPlacesDatabase db;
        db.LoadFromFile(fileName);
        EXPECT_TRUE(db.LoadProblems().isEmpty()) << db.LoadProblems().join(", ").toStdString();
        ASSERT_EQ(db.Count(), 1);
        EXPECT_EQ(db.Item(0)->Name(), c.Text);
        EXPECT_EQ(db.Item(0)->Group(), c.Text);
        EXPECT_EQ(db.Item(0)->CountryCode(), c.Text);
    }
}

TEST(PlacesDb, SettersRaiseOnAChangeOnlyAndGroupNever)
{
    TMyPlacesDatabase db;
    TPlace* p = db.Add(NewDbPlace(&db, QStringLiteral("A"), 1, 2, QStringLiteral("NZ")));
    TEventLog log(db);
    // The first five calls set what the place already holds, 0xFF000000 being the default colour.
    // SetGroup does change the value, from empty to North, and still raises nothing, so a listener
    // does not learn of a change of group alone.
    p->SetName(QStringLiteral("A"));
    p->SetLatitude(1);
    p->SetLongitude(2);
    p->SetCountryCode(QStringLiteral("NZ"));
    p->SetColor(0xFF000000);
    p->SetGroup(QStringLiteral("North"));
    EXPECT_TRUE(log.Lines.isEmpty());
    p->SetCountryCode(QStringLiteral("nz")); // case counts
    p->SetLatitude(1.5);
    p->SetLongitude(2.5);
    p->SetColor(0xFF00FF00);
    p->SetName(QStringLiteral("B"));
    // The last line reads "changed B" and not "changed A": the new value is stored before the
    // event is raised, so a handler sees the place as it is after the change.
    EXPECT_EQ(log.Lines, QStringList({"changed A", "changed A", "changed A", "changed A", "changed B"}));

    // A place of no database raises nothing and does not crash.
    TPlace loose(nullptr);
    loose.SetName(QStringLiteral("Loose"));
    EXPECT_EQ(loose.Name(), QStringLiteral("Loose"));
}

// The file is read straight into the places: 20,000 places (seven nodes
// each, 1.6 MB) are more than a document read whole into a DOM may make,
// and still read, each as it was written.
TEST(PlacesDb, AFileOfTwentyThousandPlacesReadsWhole)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<placesDb>\n";
    // The one argument for %2 fills both fractions, padded to three digits: i = 7 gives -43.007
    // and 172.007, and i = 19999 gives -43.999 and 172.999. Without the padding 7 would read as
    // -43.7.
    for (int i = 0; i < 20000; ++i)
        xml += QStringLiteral("  <place name=\"Farm %1 \u014ctautahi\" lat=\"-43.%2\" lon=\"172.%2\" "
                              "countryCode=\"NZ\" color=\"4278190335\" group=\"South\"/>\n")
                   .arg(i)
                   .arg(i % 1000, 3, 10, QLatin1Char('0'))
                   .toUtf8();
    // A character the writer of the reading step stands in for reads back.
    xml += QStringLiteral("  <place name=\"Bell\uE0000007\" lat=\"1\" lon=\"2\" countryCode=\"NZ\"/>\n")
               .toUtf8();
    xml += "</placesDb>\n";
    // Keeps the input as large as the test needs. If the lines above were shortened, the test
    // would fail here and not quietly stop covering a large file.
    ASSERT_GT(xml.size(), 1600 * 1000);
    TMyPlacesDatabase db;
    db.LoadBytes(xml, QStringLiteral("MyPlaces.xml"));
    EXPECT_TRUE(db.LoadProblems().isEmpty()) << db.LoadProblems().join('\n').toStdString();
    ASSERT_EQ(db.Count(), 20001);
    const TPlace* last = db.Item(19999);
    EXPECT_EQ(last->Name(), QStringLiteral("Farm 19999 \u014ctautahi"));
    EXPECT_DOUBLE_EQ(last->Latitude(), -43.999);
    EXPECT_DOUBLE_EQ(last->Longitude(), 172.999);
    EXPECT_EQ(last->CountryCode(), QStringLiteral("NZ"));
    EXPECT_EQ(last->Color(), trv::TColor32(4278190335u));
    EXPECT_EQ(last->Group(), QStringLiteral("South"));
    EXPECT_EQ(db.Item(20000)->Name(), QStringLiteral("Bell\u0007"));
}

TEST(PlacesDb, LoadingAgainRemovesEveryOldPlaceBeforeAddingTheNew)
{
    TMyPlacesDatabase db;
    // The root element is called "x" here and "placesDb" in the second load; both are read, so the
    // name of the root does not matter.
    db.LoadText(QStringLiteral(R"(<x><place name="A" lat="1" lon="1" countryCode="NZ"/>)"
                               R"(<place name="B" lat="1" lon="1" countryCode="NZ"/></x>)"));
    TEventLog log(db);
    // Removed subscribers see the place already out of the list.
    const trv::TEventSubscription RemovedSub =
        db.OnRemoved().Add([&](TMyPlacesDatabase*, TPlace* p) { EXPECT_EQ(db.IndexOf(p), -1); });
    db.LoadText(QStringLiteral(R"(<placesDb><place name="C" lat="1" lon="1" countryCode="NZ"/></placesDb>)"));
    // Both removals come before the first addition, so a subscriber does not see old and new
    // places mixed in one list.
    EXPECT_EQ(log.Lines, QStringList({"removed A", "removed B", "added C"}));

    // Text that is not XML raises after the list was cleared.
    EXPECT_FALSE(trvtest::MessageOf([&] { db.LoadText(QStringLiteral("<placesDb><place")); }).isEmpty());
    // A failed load does not bring back the former list: C was there before the call and is gone
    // after it. A caller that needs the old places must keep them elsewhere.
    EXPECT_EQ(db.Count(), 0);
}

TEST(PlacesDb, ASubscribersErrorReachesTheChangerAndTheRemovedPlaceIsStillFreed)
{
    TMyPlacesDatabase db;
    TPlace* p = db.Add(NewDbPlace(&db, QStringLiteral("A"), 1, 2, QStringLiteral("NZ")));
    db.Add(NewDbPlace(&db, QStringLiteral("B"), 1, 2, QStringLiteral("NZ")));
    QStringList after;
    const trv::TEventSubscription PlaceChangedSub = db.OnPlaceChanged().Add(
        [](TMyPlacesDatabase*, TPlace*) { throw trv::Exception(QStringLiteral("refused")); });
    const trv::TEventSubscription PlaceChangedSub2 =
        db.OnPlaceChanged().Add([&](TMyPlacesDatabase*, TPlace*) { after << QStringLiteral("second"); });
    // Handlers run in the order they subscribed, and the first exception ends the round, so the
    // second handler is not reached. The exception comes out of SetName itself, but the new name
    // is already stored and stays.
    EXPECT_EQ(trvtest::MessageOf([&] { p->SetName(QStringLiteral("A2")); }), QStringLiteral("refused"));
    EXPECT_TRUE(after.isEmpty());
    EXPECT_EQ(p->Name(), QStringLiteral("A2"));

    const trv::TEventSubscription RemovedSub =
        db.OnRemoved().Add([](TMyPlacesDatabase*, TPlace*) { throw trv::Exception(QStringLiteral("no")); });
    // The exception passes through Remove, but the place has already left the list and is freed.
    // From here on p is only an address to compare and must not be read through.
    EXPECT_EQ(trvtest::MessageOf([&] { db.Remove(p); }), QStringLiteral("no"));
    ASSERT_EQ(db.Count(), 1);
    EXPECT_EQ(db.Item(0)->Name(), QStringLiteral("B"));
    EXPECT_FALSE(db.Remove(p)); // gone (freed: the sanitizer build would catch a leak or reuse)
}

TEST(PlacesDb, CountriesAndGroupsCompare)
{
    TMyPlacesDatabase db;
    db.LoadText(QString::fromUtf8(Fixture));
    db.Add(NewDbPlace(&db, QStringLiteral("n1"), 0, 0, QStringLiteral("NZ"), QStringLiteral("north")));
    // n2 repeats Home's group, which GetGroups must list once, while n1's group differs from it
    // only in case and is listed on its own. Looking places up by group treats the two spellings
    // as equal.
    db.Add(NewDbPlace(&db, QStringLiteral("n2"), 0, 0, QStringLiteral("NZ"), QStringLiteral("North")));

    const auto names = [](const TPlaceArray& a) {
        QStringList out;
        for (const TPlace* p : a)
            out << p->Name();
        return out;
    };
    EXPECT_EQ(names(db.GetForCountryCode(QStringLiteral("nz"))),
              QStringList({"Home", "Farm", "Signed red", "n1", "n2"}));
    EXPECT_EQ(names(db.GetForCountryCode(QStringLiteral("NZ"), QStringLiteral("NORTH"))),
              QStringList({"Home", "n1", "n2"}));
    // An empty group asks for places without a group, and Farm is the only one in NZ. Leaving the
    // argument out, as in the first call above, returns the country's places of whatever group.
    EXPECT_EQ(names(db.GetForCountryCode(QStringLiteral("NZ"), QString())), QStringList({"Farm"}));
    // Empty groups are left out; groups differing in case are both kept.
    EXPECT_EQ(db.GetGroups(QStringLiteral("Nz")), QStringList({"North", "South", "north"}));
    EXPECT_EQ(db.GetGroups(QStringLiteral("FJ")), QStringList({"North"}));
}

TEST(PlacesDb, NodeConversionsRefuseNil)
{
    QString text;
    QXmlStreamWriter writer(&text);
    TPlace place(nullptr);
    // The exception's message is the name of the refused argument. Each call passes one null and
    // one usable value, so the message can only come from the check being tested.
    EXPECT_EQ(trvtest::MessageOf([&] { TMyPlacesDatabase::PlaceToNode(nullptr, &writer); }),
              QStringLiteral("Place"));
    EXPECT_EQ(trvtest::MessageOf([&] { TMyPlacesDatabase::PlaceToNode(&place, nullptr); }),
              QStringLiteral("ParentDest"));
}

// A save killed in the middle of its write leaves the old file whole. The
// child may write only half of the new file, the signal of the limit at its
// default (the program ignores it): the system ends the child at that byte,
// in the middle of the write whatever the machine's speed.
TEST(PlacesDb, ASaveKilledMidWriteLeavesAWholeFile)
{
    const QString fileName = TestDir(QStringLiteral("killed")) + QStringLiteral("/MyPlaces.xml");
    TMyPlacesDatabase small;
    small.Add(NewDbPlace(&small, QStringLiteral("Old"), 1, 2, QStringLiteral("NZ")));
    small.SaveToFile(fileName);
    const QByteArray old = ReadPlacesBytes(fileName);

    TMyPlacesDatabase big;
    for (int i = 0; i < 5000; ++i)
        big.Add(NewDbPlace(&big, QStringLiteral("Place number %1").arg(i), -40 - i * 1e-4, 170 + i * 1e-4,
                           QStringLiteral("NZ")));
    // The limit set below counts bytes in the file, so the size is taken after conversion to UTF-8
    // and not from the string's length.
    const rlim_t half = rlim_t(big.SaveText().toUtf8().size() / 2);
    // The cut must fall beyond the length of the old file. A save that wrote over the old file in
    // place would then leave a longer file, which the comparison at the end cannot miss.
    ASSERT_GT(half, rlim_t(old.size()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A child inherits ignored signals. With SIGXFSZ ignored, the write past the limit would
        // return an error and the save could throw or tidy up, which is not the sudden end this
        // test needs.
        signal(SIGXFSZ, SIG_DFL);
        // The default action of SIGXFSZ dumps core; a core limit of zero keeps the test from
        // leaving such a file behind. Both limits are set in the child, so the test process keeps
        // its own.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit halfFile{half, half};
        setrlimit(RLIMIT_FSIZE, &halfFile);
        try {
            big.SaveToFile(fileName);
        } catch (...) {
            // The child must not leave this block, or it would run the rest of the test suite a
            // second time. _exit also skips exit handlers and the flushing of buffers copied from
            // the parent. Code 2 means the save threw, 0 that it finished; both fail the signal
            // check below.
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        << "the save was not ended in the middle of its write (status " << status << ")";

    const QByteArray after = ReadPlacesBytes(fileName);
    // EXPECT_TRUE on the comparison makes a failure print the two sizes and not the contents of
    // both files.
    EXPECT_TRUE(after == old) << after.size() << " bytes in place of the old file's " << old.size();
    TMyPlacesDatabase back;
    back.LoadFromFile(fileName);
    EXPECT_TRUE(back.LoadProblems().isEmpty());
    EXPECT_EQ(back.Count(), 1);
}

// ---------------------------------------------------------------------------
// The application model's places

namespace {

// Member order matters. FileName and Model are built from Dir, so Dir comes first. Presenter comes
// after Boxes and Details, which its handler fills, so it is destroyed before them. The handlers
// capture this, so the fixture must not be moved.
struct TModelFixture
{
    QString Dir;
    QString FileName;
    std::unique_ptr<TAppModel> Model;
    QStringList Boxes;
    QStringList Details;
    trv::TMsgBoxPresenterScope Presenter{[this](const trv::TMsgBoxRequest& r) {
        Boxes << r.Title + QStringLiteral(": ") + r.Text;
        Details << r.Detail;
        return uint32_t(1);
    }};

    // The causes OnPlacesSaveFailed gave.
    QStringList SaveFailures;
    trv::TEventSubscription SaveFailedSub;

    explicit TModelFixture(const QString& Name)
        : Dir(TestDir(Name)), FileName(Dir + QStringLiteral("/MyPlaces.xml")),
          Model(std::make_unique<TAppModel>(Dir + QStringLiteral("/store")))
    {
        // Only names the file; nothing is loaded yet. A test can thus put its own file in place
        // first and call LoadPlacesDb when it is ready.
        Model->SetPlacesFileName(FileName);
        SaveFailedSub = Model->OnPlacesSaveFailed().Add(
            [this](TAppModel*, const QString& Cause) { SaveFailures << Cause; });
    }
};

} // namespace

TEST(AppModelPlaces, EveryChangeIsSavedButLoadingNeverWrites)
{
    TModelFixture f(QStringLiteral("saves"));
    // A well-formed file in another layout than the writer's: a save would
    // show.
    const QByteArray stored = "<placesDb><place name='A' lat='1.5' lon='2' countryCode='NZ'/></placesDb>";
    WritePlacesBytes(f.FileName, stored);
    // A subscriber that changes a place while the file loads.
    const trv::TEventSubscription AddedSub =
        f.Model->MyPlacesDb().OnAdded().Add([](TMyPlacesDatabase*, TPlace* p) { p->SetColor(0xFF0000FF); });
    f.Model->LoadPlacesDb();
    ASSERT_EQ(f.Model->MyPlacesDb().Count(), 1);
    // The subscriber changed A's colour during the load, which raises a change event. A save on
    // that event would have replaced the single quotes and the one-line layout with the writer's
    // own.
    EXPECT_EQ(ReadPlacesBytes(f.FileName), stored);

    struct Step
    {
        const char* What;
        std::function<void(TMyPlacesDatabase&)> Change;
        int Count;
    };
    const Step steps[] = {
        {"add", [](TMyPlacesDatabase& db) { db.Add(NewDbPlace(&db, "B", 3, 4, "NZ", "North")); }, 2},
        {"rename", [](TMyPlacesDatabase& db) { db.Item(0)->SetName("A2"); }, 2},
        {"remove", [](TMyPlacesDatabase& db) { db.Delete(1); }, 1},
    };
    // After each change a separate database reads the file and must give the same text as the
    // model's list. This shows that the change itself wrote the file, as no step calls a save.
    for (const Step& s : steps) {
        s.Change(f.Model->MyPlacesDb());
        TMyPlacesDatabase back;
        back.LoadFromFile(f.FileName);
        EXPECT_EQ(back.SaveText(), f.Model->MyPlacesDb().SaveText()) << s.What;
        EXPECT_EQ(back.Count(), s.Count) << s.What;
    }
    EXPECT_TRUE(f.Boxes.isEmpty());
    EXPECT_TRUE(f.Model->PlacesBackupFileName().isEmpty());
}

// A file that did not read whole is kept as it was before the first save
// replaces it, and the user hears of it once.
TEST(AppModelPlaces, AFileThatDidNotReadWholeIsKeptBeforeTheFirstSave)
{
    struct Case
    {
        const char* What;
        QByteArray Stored;
        int Loaded;
    };
    // Loaded is the number of places left after reading. Broken XML gives 0 although A stands
    // complete before the break, and only direct children of the root are taken, so a place that
    // is itself the root, or one level too deep, gives none.
    const Case cases[] = {
        {"a skipped node",
         "<placesDb><place name='A' lat='1' lon='2' countryCode='NZ'/><place name='B' lat='x' lon='2' "
         "countryCode='NZ'/></placesDb>",
         1},
        {"not XML", "<placesDb><place name='A' lat='1' lon='2' countryCode='NZ'/>", 0},
        // Places below the root's children are in no list the save writes.
        {"a place inside another element",
         "<placesDb><place name='A' lat='1' lon='2' countryCode='NZ'/><group><place name='B' lat='1' "
         "lon='2' countryCode='NZ'/></group></placesDb>",
         1},
        {"the whole list one level deeper",
         "<doc><placesDb><place name='A' lat='1' lon='2' countryCode='NZ'/></placesDb></doc>", 0},
        {"a place as the root", "<place name='A' lat='1' lon='2' countryCode='NZ'/>", 0},
    };
    for (const Case& c : cases) {
        TModelFixture f(QStringLiteral("backup"));
        WritePlacesBytes(f.FileName, c.Stored);
        // Takes the first backup name, so the model has to move on to "-2" and leave this file's
        // content alone.
        WritePlacesBytes(f.Dir + QStringLiteral("/MyPlaces-backup.xml"), "an older backup");
        f.Model->LoadPlacesDb();
        EXPECT_EQ(f.Model->MyPlacesDb().Count(), c.Loaded) << c.What;
        EXPECT_EQ(ReadPlacesBytes(f.FileName), c.Stored) << c.What;

        TMyPlacesDatabase& db = f.Model->MyPlacesDb();
        // Add causes the first save, which must make the backup, and the rename causes a second.
        // By then the file holds the new list, so another backup would keep the wrong content; the
        // checks below allow one backup and one box for both.
        db.Add(NewDbPlace(&db, QStringLiteral("New"), 5, 6, QStringLiteral("NZ")));
        db.Item(0)->SetName(QStringLiteral("New name"));

        const QString backup = f.Dir + QStringLiteral("/MyPlaces-backup-2.xml");
        EXPECT_EQ(f.Model->PlacesBackupFileName(), backup) << c.What;
        EXPECT_EQ(ReadPlacesBytes(backup), c.Stored) << c.What;
        EXPECT_EQ(ReadPlacesBytes(f.Dir + QStringLiteral("/MyPlaces-backup.xml")), "an older backup")
            << c.What;
        TMyPlacesDatabase back;
        back.LoadFromFile(f.FileName);
        EXPECT_EQ(back.Count(), c.Loaded + 1) << c.What;
        ASSERT_EQ(f.Boxes.size(), 1) << c.What;
        EXPECT_TRUE(f.Boxes[0].startsWith(QStringLiteral("My Places: Some of your places could not be read")))
            << f.Boxes[0].toStdString();
        EXPECT_TRUE(f.Boxes[0].contains(backup)) << f.Boxes[0].toStdString();
    }
}

// The start tells the user of skipped places in one box: how many, the first
// few by name, each cut short, and the copy the first save keeps (a box lays
// its whole text out at once: a list of 25,000 places took seconds). That
// save then says nothing more, unless the copy had to go under another name.
TEST(AppModelPlaces, SkippedPlacesAreCountedNamedByAFewAndToldOnce)
{
    const QByteArray two = "<placesDb><place name='A' lat='1' lon='2' countryCode='NZ'/><place/>"
                           "<place name='B' lat='x' lon='2' countryCode='NZ'/></placesDb>";
    const QByteArray many = "<placesDb>" + QByteArray("<place/>").repeated(25000) + "</placesDb>";
    // The line breaks matter here: B stands on the fourth line, which the message quotes. B also
    // counts in the numbering although it is not read, so it is place 2 and C is place 3.
    const QByteArray nested = "<placesDb>\n<place name='A' lat='1' lon='2' countryCode='NZ'/>\n<group>\n"
                              "<place name='B' lat='1' lon='2' countryCode='NZ'/>\n</group>\n"
                              "<place name='C' lat='x' lon='2' countryCode='NZ'/>\n</placesDb>";
    const QByteArray longValue =
        "<placesDb><place name='A' lat='" + QByteArray(5000, 'x') + "' lon='2' countryCode='NZ'/></placesDb>";
    // Up to two problems are listed in full, while 25,000 give the total and the first three. The
    // 5,000-character value is cut after 90 of its x's: with "place 1: '" in front, that leaves
    // 100 characters before the dots.
    const struct
    {
        const char* What;
        QByteArray Stored;
        QString Why;
        bool TakenMeanwhile; // a file appears under the told name before the save
    } cases[] = {
        {"two skipped", two, "place 2: Invalid Place Node; place 3: 'x' is not a valid floating point value",
         false},
        {"25,000 without attributes", many,
         "25000 places were skipped; the first 3: place 1: Invalid Place Node; place 2: Invalid Place Node; "
         "place 3: Invalid Place Node",
         false},
        {"one place inside another element", nested,
         "place 2: not directly inside the root element, line 4; place 3: 'x' is not a valid floating point "
         "value",
         false},
        {"a long value", longValue, "place 1: '" + QString(90, QLatin1Char('x')) + "...", false},
        {"the told name taken before the save", two,
         "place 2: Invalid Place Node; place 3: 'x' is not a valid floating point value", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TModelFixture f(QStringLiteral("skipped"));
        WritePlacesBytes(f.FileName, c.Stored);
        f.Model->LoadPlacesDb();
        const QString told = f.Dir + QStringLiteral("/MyPlaces-backup.xml");
        // Asking for this text counts as telling the user. The test before this one does not ask,
        // and gets a box from the first save; here that save stays silent as long as the backup
        // gets the name given in this text.
        EXPECT_EQ(f.Model->PlacesUnreadText(),
                  QStringLiteral("Your places could not all be read from \"%1\" (%2). The file is left as it "
                                 "is, and a copy of it is kept as \"%3\" before it is next saved.")
                      .arg(f.FileName, c.Why, told));
        if (c.TakenMeanwhile)
            WritePlacesBytes(told, "another file");
        TMyPlacesDatabase& db = f.Model->MyPlacesDb();
        db.Add(NewDbPlace(&db, QStringLiteral("New"), 5, 6, QStringLiteral("NZ")));
        const QString backup = c.TakenMeanwhile ? f.Dir + QStringLiteral("/MyPlaces-backup-2.xml") : told;
        EXPECT_EQ(f.Model->PlacesBackupFileName(), backup);
        EXPECT_EQ(ReadPlacesBytes(backup), c.Stored);
        if (c.TakenMeanwhile) {
            ASSERT_EQ(f.Boxes.size(), 1);
            EXPECT_TRUE(
                f.Boxes[0].endsWith(QStringLiteral("The file as it was is kept as \"%1\".").arg(backup)))
                << f.Boxes[0].toStdString();
        } else
            EXPECT_EQ(f.Boxes, QStringList());
    }
}

TEST(AppModelPlaces, AMissingFileLoadsEmptyAndNeedsNoBackup)
{
    TModelFixture f(QStringLiteral("missing"));
    f.Model->LoadPlacesDb();
    // A missing file counts as an empty list and not as one that failed to read, so the first save
    // creates it without a backup or a message.
    EXPECT_EQ(f.Model->MyPlacesDb().Count(), 0);
    TMyPlacesDatabase& db = f.Model->MyPlacesDb();
    db.Add(NewDbPlace(&db, QStringLiteral("First"), 5, 6, QStringLiteral("NZ")));
    EXPECT_TRUE(QFile::exists(f.FileName));
    EXPECT_TRUE(f.Model->PlacesBackupFileName().isEmpty());
    EXPECT_TRUE(f.Boxes.isEmpty());
}

// When the file cannot be written, every change still reaches every
// subscriber after the model's own save handler; the model says so once,
// with the cause, until a save succeeds again, and shows no box itself (the
// controller does). The old file stays whole.
TEST(AppModelPlaces, AFailedSaveStopsNoChangeAndIsToldOnce)
{
    TModelFixture f(QStringLiteral("unwritable"));
    TMyPlacesDatabase& db = f.Model->MyPlacesDb();
    QStringList heard;
    const auto hear = [&](const char* What) {
        return [&heard, What](TMyPlacesDatabase*, TPlace* p) {
            heard << What + QStringLiteral(" ") + p->Name();
        };
    };
    const trv::TEventSubscription AddedSub = db.OnAdded().Add(hear("added"));
    const trv::TEventSubscription PlaceChangedSub = db.OnPlaceChanged().Add(hear("changed"));
    const trv::TEventSubscription RemovedSub = db.OnRemoved().Add(hear("removed"));
    db.Add(NewDbPlace(&db, "A", 1, 2, "NZ"));
    // Built while the path is still good and before heard is cleared, so whatever its setters
    // raise stays out of the lines checked below.
    auto b = NewDbPlace(&db, "B", 3, 4, "NZ");
    const QByteArray saved = ReadPlacesBytes(f.FileName);

    // An ordinary file stands where the path needs a folder, so creating a file below it fails for
    // every user, root included, which removing write permission would not ensure.
    const QString blocked = f.Dir + QStringLiteral("/not-a-folder");
    WritePlacesBytes(blocked, "x");
    f.Model->SetPlacesFileName(blocked + QStringLiteral("/MyPlaces.xml"));
    heard.clear();
    db.Add(std::move(b));
    db.Item(0)->SetName("A2");
    db.Delete(1);
    // Runs the event loop before counting, so that a message or box posted for later is counted
    // too. Three changes mean three failed saves, but only one entry in SaveFailures.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList({"added B", "changed A2", "removed B"}));
    EXPECT_TRUE(f.Boxes.isEmpty()) << f.Boxes.join('\n').toStdString();
    ASSERT_EQ(f.SaveFailures.size(), 1) << f.SaveFailures.join('\n').toStdString();
    EXPECT_TRUE(f.SaveFailures[0].startsWith(QStringLiteral("Cannot create file \"") + blocked))
        << f.SaveFailures[0].toStdString();
    // Reports the failure by its return value and does not throw. As the user has already been
    // told of this run of failures, the count stays at 1.
    EXPECT_FALSE(f.Model->TrySavePlacesDb());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.SaveFailures.size(), 1);
    EXPECT_EQ(ReadPlacesBytes(blocked), "x");

    // Saved again once the disk allows it; a later failure is told again.
    f.Model->SetPlacesFileName(f.FileName);
    // The rename saves by itself now that the path is good again. That success ends the silence,
    // so the failure on the next blocked change raises the count to 2.
    db.Item(0)->SetName("A3");
    TMyPlacesDatabase back;
    back.LoadFromFile(f.FileName);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(0)->Name(), "A3");
    EXPECT_NE(ReadPlacesBytes(f.FileName), saved);
    f.Model->SetPlacesFileName(blocked + QStringLiteral("/MyPlaces.xml"));
    db.Item(0)->SetLatitude(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.SaveFailures.size(), 2);
    EXPECT_TRUE(f.Boxes.isEmpty());
}
