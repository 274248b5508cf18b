// Every file the program saves, saved on a disk that refuses the write: the
// old file stays byte for byte, nothing is left beside it, and the user is
// told in words with the system's reason.

#include "FileSizeLimit.h"
#include "PSJob.h"
#include "PSPreview.h"
#include "TestSupport.h"
#include "gpnMapDocResourcePersist.h"
#include "skvAppConfig.h"
#include "skvAppModel.h"
#include "skvPackageDownloadCache.h"
#include "skvPlace.h"
#include "skvSavedLoginInfo.h"
#include "trvEnhancedStringGrid.h"
#include "trvFileReplacer.h"
#include "trvImageSave.h"
#include "trvMessageBox.h"
#include "trvNamedPoint.h"
#include "trvProxy.h"
#include "trvSysUtils.h"
#include "trvUserDataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace skv;

namespace {

QByteArray ReadBytes(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString& Dir)
{
    return QDir(Dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The words of whatever Save raises; empty when it raises nothing.
QString WordsOf(const std::function<void()>& Save)
{
    try {
        Save();
    } catch (const std::exception& e) {
        return trv::MessageWithCauses(e);
    }
    return QString();
}

QImage FilledImage(const QSize& Size, Qt::GlobalColor Colour)
{
    QImage image(Size, QImage::Format_ARGB32);
    image.fill(Colour);
    return image;
}

std::shared_ptr<QPrinter> PdfPrinter(const QString& File)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(File);
    printer->setResolution(72);
    return printer;
}

std::unique_ptr<TPlace> NewPlace(TMyPlacesDatabase* Db, const QString& Name)
{
    auto place = std::make_unique<TPlace>(Db);
    place->SetName(Name);
    place->SetLatitude(-41.29);
    place->SetLongitude(174.78);
    place->SetCountryCode(QStringLiteral("NZ"));
    return place;
}

// Puts a user file of this process back as it was (or away, when it was
// not there) when it goes.
using TUserFileGuard = trvtest::TRestoreGuard<std::optional<QByteArray>>;
TUserFileGuard KeepUserFile(const QString& File)
{
    return TUserFileGuard(
        [File]() -> std::optional<QByteArray> {
            QFile file(File);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return file.readAll();
        },
        [File](const std::optional<QByteArray>& Saved) {
            if (!Saved) {
                QFile::remove(File);
                return;
            }
            try {
                trv::ReplaceFile(File, *Saved, trv::sfmOwnerOnly);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "not put back: " << e.what();
            }
        });
}

const trv::TByteArray SignInKey{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// One saved file: Arrange saves its old content (in Dir, when the file is not
// in a fixed place) and returns the file's name and the save of new content,
// which gives what the user is told.
struct TSavedFile
{
    const char* What;
    std::function<std::pair<QString, std::function<QString()>>(const QString& Dir)> Arrange;
    // The file is made by the save: none is there before, and none after a
    // refused save.
    bool New = false;
    // The exact words the user is told, from the file's name and the
    // system's reason; when not given, the words name the file and give
    // the reason.
    std::function<QString(const QString& File, const QString& Reason)> Words = nullptr;
    // Checks what the save that the disk takes left, given the file's old
    // content and the boxes it showed.
    std::function<void(const QString& File, const QByteArray& Old, const QStringList& Boxes)> Then = nullptr;
};

// A per-user key that is there but cannot be used for a new password, as a
// plain copy of the profile (mode 0644) or a damaged disk (cut short)
// leaves it; the save of a proxy password then makes a new key.
std::function<std::pair<QString, std::function<QString()>>(const QString&)>
ArrangeUnusableKey(const QByteArray& Bytes, QFile::Permissions Mode)
{
    return [Bytes, Mode](const QString&) {
        const QString key = trv::TUserDataProtection::KeyFileName();
        trv::ReplaceFile(key, Bytes);
        EXPECT_TRUE(QFile::setPermissions(key, Mode));
        return std::pair{key, std::function<QString()>([] {
                             trv::TProxySettings changed;
                             changed.SetEnabled(true);
                             changed.SetServer(QStringLiteral("proxy.example"));
                             changed.SetPort(3128);
                             changed.SetUsername(QStringLiteral("user"));
                             changed.SetPassword(QStringLiteral("secret"));
                             return WordsOf([&] { changed.Save(); });
                         })};
    };
}

std::function<QString(const QString&, const QString&)> UnusableKeyWords(const QString& Why)
{
    return [Why](const QString& File, const QString& Reason) {
        return QStringLiteral("The proxy settings could not be written\n"
                              "The per-user key \"%1\" cannot be used (%2), and a new one could not be "
                              "created\n"
                              "Cannot write file \"%1\". %3")
            .arg(File, Why, Reason);
    };
}

// The unusable key is kept beside the new one, which is the owner's alone,
// and the password reads back; the user is told once, in a box.
void NewKeyMadeBesideTheUnusableOne(const QString& File, const QByteArray& Old, const QStringList& Boxes,
                                    const QString& Why)
{
    const QString aside = QFileInfo(File).absolutePath() + QStringLiteral("/user-backup.key");
    EXPECT_EQ(ReadBytes(aside), Old);
    EXPECT_EQ(trvtest::ModeOf(aside), 0600u);
    EXPECT_EQ(ReadBytes(File).size(), 32);
    EXPECT_EQ(trvtest::ModeOf(File), 0600u);
    EXPECT_EQ(trv::TProxySettings().Password(), QStringLiteral("secret"));
    EXPECT_EQ(Boxes,
              QStringList{QStringLiteral("Proxy: The per-user key \"%1\" could not be used (%2). It is kept "
                                         "as \"%3\", and a new key is made.")
                              .arg(File, Why, aside)});
}

const TSavedFile SavedFiles[] = {
    {"the places, on adding a place",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/MyPlaces.xml");
         auto model = std::make_shared<TAppModel>(Dir + QStringLiteral("/store"));
         model->SetPlacesFileName(file);
         model->MyPlacesDb().Add(NewPlace(&model->MyPlacesDb(), QStringLiteral("Home")));
         auto told = std::make_shared<QStringList>();
         auto sub = std::make_shared<trv::TEventSubscription>(
             model->OnPlacesSaveFailed().Add([told](TAppModel*, const QString& Cause) { *told << Cause; }));
         return std::pair{file, std::function<QString()>([model, told, sub] {
                              told->clear();
                              model->MyPlacesDb().Add(NewPlace(&model->MyPlacesDb(), QStringLiteral("Farm")));
                              return told->join(QLatin1Char('\n'));
                          })};
     }},
    {"the settings, on closing Getting Started",
     [](const QString&) {
         QFile::remove(TAppConfig::GetConfigFileName());
         TAppConfig::LoadConfig();
         TAppConfig::SetShownGettingStarted(false);
         EXPECT_EQ(TAppConfig::SaveConfig(), QString());
         return std::pair{TAppConfig::GetConfigFileName(), std::function<QString()>([] {
                              TAppConfig::SetShownGettingStarted(true);
                              return TAppConfig::SaveConfig();
                          })};
     }},
    // The copy is made first, and the file is not replaced without it.
    {"the settings that did not read whole, with the copy kept of them",
     [](const QString&) {
         const QString file = TAppConfig::GetConfigFileName();
         QFile unread(file);
         EXPECT_TRUE(unread.open(QIODevice::WriteOnly | QIODevice::Truncate));
         unread.write("<config><shownGettingStarted>true</shownGetting");
         unread.close();
         TAppConfig::LoadConfig();
         // Told at the start: the save adds no box of its own.
         EXPECT_FALSE(TAppConfig::ConfigUnreadText().isEmpty());
         return std::pair{file, std::function<QString()>([] {
                              TAppConfig::SetShownGettingStarted(true);
                              return TAppConfig::SaveConfig();
                          })};
     }},
    {"the proxy settings",
     [](const QString&) {
         trv::TProxySettings old;
         old.SetEnabled(true);
         old.SetServer(QStringLiteral("proxy.example"));
         old.SetPort(3128);
         old.Save();
         return std::pair{old.FileName(), std::function<QString()>([] {
                              trv::TProxySettings changed;
                              changed.SetServer(QStringLiteral("another.proxy.example"));
                              return WordsOf([&] { changed.Save(); });
                          })};
     }},
    // The password's key is made with the first password saved.
    {"the per-user key, made for the proxy password",
     [](const QString&) {
         QFile::remove(trv::TUserDataProtection::KeyFileName());
         trv::TProxySettings old;
         old.SetEnabled(true);
         old.SetServer(QStringLiteral("proxy.example"));
         old.SetUsername(QString());
         old.SetPassword(QString());
         old.Save();
         return std::pair{trv::TUserDataProtection::KeyFileName(), std::function<QString()>([] {
                              trv::TProxySettings changed;
                              changed.SetUsername(QStringLiteral("user"));
                              changed.SetPassword(QStringLiteral("secret"));
                              return WordsOf([&] { changed.Save(); });
                          })};
     },
     true,
     [](const QString& File, const QString& Reason) {
         return QStringLiteral("The proxy settings could not be written\n"
                               "The per-user key could not be created\n"
                               "Cannot write file \"%1\". %2")
             .arg(File, Reason);
     }},
    {"the per-user key, readable by others, for the proxy password",
     ArrangeUnusableKey(QByteArray(32, 'k'),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
     false, UnusableKeyWords(QStringLiteral("readable by others, mode 0644")),
     [](const QString& File, const QByteArray& Old, const QStringList& Boxes) {
         NewKeyMadeBesideTheUnusableOne(File, Old, Boxes, QStringLiteral("readable by others, mode 0644"));
     }},
    {"the per-user key, cut short, for the proxy password",
     ArrangeUnusableKey(QByteArray(10, 'k'), QFile::ReadOwner | QFile::WriteOwner), false,
     UnusableKeyWords(QStringLiteral("10 bytes long, not 32")),
     [](const QString& File, const QByteArray& Old, const QStringList& Boxes) {
         NewKeyMadeBesideTheUnusableOne(File, Old, Boxes, QStringLiteral("10 bytes long, not 32"));
     }},
    {"the saved sign-in",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/sinfo.dat");
         TSavedLoginInfo old(SignInKey, file);
         old.SetUsername(QStringLiteral("user"));
         old.SetPassword(QStringLiteral("pass"));
         old.Save();
         return std::pair{file, std::function<QString()>([file] {
                              TSavedLoginInfo changed(SignInKey, file);
                              changed.SetUsername(QStringLiteral("another user"));
                              return WordsOf([&] { changed.Save(); });
                          })};
     }},
    {"a download into the cache",
     [](const QString& Dir) {
         auto cache = std::make_shared<TPackageDownloadCache>(Dir);
         const QString file = cache->Save(QStringLiteral("NZ"), QStringLiteral("E1.201805"),
                                          QStringLiteral("3"), trv::TByteArray(300, 'o'));
         return std::pair{file, std::function<QString()>([cache] {
                              return WordsOf([&] {
                                  cache->Save(QStringLiteral("NZ"), QStringLiteral("E1.201805"),
                                              QStringLiteral("3"), trv::TByteArray(5000, 'n'));
                              });
                          })};
     }},
    // Files written at the user's command: the exported map image, the
    // print preview's bitmap, a table saved from a grid, named points,
    // printed PDFs and a map document.
    {"an image saved as PNG",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/april-map.png");
         trv::SaveImageFile(FilledImage(QSize(40, 30), Qt::darkGreen), file, "PNG");
         return std::pair{file, std::function<QString()>([file] {
                              return WordsOf([&] {
                                  trv::SaveImageFile(FilledImage(QSize(60, 40), Qt::blue), file, "PNG");
                              });
                          })};
     }},
    {"the print preview saved as a bitmap",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/preview.bmp");
         auto job = std::make_shared<trw::TPrintJob>();
         job->SetPageCount(1);
         auto preview = std::make_shared<trw::TPreview>();
         preview->resize(160, 200);
         preview->show();
         preview->SetPrintJob(job.get());
         preview->SaveToFile(file);
         return std::pair{file, std::function<QString()>([file, job, preview] {
                              preview->resize(180, 240);
                              return WordsOf([&] { preview->SaveToFile(file); });
                          })};
     }},
    {"a table saved from a grid",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/table.csv");
         auto grid = std::make_shared<trw::TEnhancedStringGrid>();
         grid->PutStr(0, 0, QStringLiteral("Place"));
         grid->PutStr(0, 1, QStringLiteral("Taupo"));
         grid->SaveTableAs(file, QLatin1Char(','));
         return std::pair{file, std::function<QString()>([file, grid] {
                              grid->PutStr(0, 2, QStringLiteral("Ashburton"));
                              return WordsOf([&] { grid->SaveTableAs(file, QLatin1Char(',')); });
                          })};
     }},
    {"named points",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/points.csv");
         auto points = std::make_shared<trv::TNamedPointList>();
         points->append(trv::TNamedPoint(QStringLiteral("Taupo"), 176.07f, -38.69f));
         points->SaveToFile(file);
         return std::pair{file, std::function<QString()>([file, points] {
                              points->append(trv::TNamedPoint(QStringLiteral("Ashburton"), 171.75f, -43.9f));
                              return WordsOf([&] { points->SaveToFile(file); });
                          })};
     }},
    {"a print job's PDF",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/print.pdf");
         auto job = std::make_shared<trw::TPrintJob>();
         job->SetPrinter(PdfPrinter(file));
         job->SetPageCount(1);
         job->Print();
         return std::pair{file, std::function<QString()>([job] {
                              job->SetPageCount(2);
                              return WordsOf([&] { job->Print(); });
                          })};
     }},
    {"a table printed to PDF",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/table.pdf");
         auto grid = std::make_shared<trw::TEnhancedStringGrid>();
         const std::shared_ptr<QPrinter> printer = PdfPrinter(file);
         grid->PutStr(0, 0, QStringLiteral("Taupo"));
         grid->PrintTableTo(*printer);
         return std::pair{file, std::function<QString()>([grid, printer] {
                              grid->PutStr(0, 1, QStringLiteral("Ashburton"));
                              return WordsOf([&] { grid->PrintTableTo(*printer); });
                          })};
     }},
    {"a map document",
     [](const QString& Dir) {
         const QString file = Dir + QStringLiteral("/map.mdoc");
         const auto write = [file](const QString& Manifest) {
             gpn::TMapDocResourcePersist doc(file, gpn::pmWrite);
             doc.WriteText(QString(), QStringLiteral("manifest"), Manifest);
             doc.Commit();
         };
         write(QStringLiteral("<mapDoc/>"));
         return std::pair{file, std::function<QString()>([write] {
                              return WordsOf([&] { write(QStringLiteral("<mapDoc><layers/></mapDoc>")); });
                          })};
     }},
};

} // namespace

// The disk refuses the new file from its first byte, or after a few bytes
// (a file-size limit stands in for a full disk, which refuses a write with
// "No space left on device" as the limit refuses it with "File too large").
// The small files wait in a buffer until the save is committed: that is
// where the refusal comes.
TEST(SaveFailure, EverySavedFileStaysAsItWasAndTheUserIsTold)
{
    // The proxy rows change the settings every web request of this process
    // reads, and the key: both go back as they were.
    const auto proxy = KeepUserFile(trv::TProxySettings().FileName());
    const auto key = KeepUserFile(trv::TUserDataProtection::KeyFileName());
    QStringList boxes;
    const trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& Box) {
        boxes << Box.Title + QStringLiteral(": ") + Box.Text;
        return uint32_t(0);
    });
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const TSavedFile& saved : SavedFiles)
        for (rlim_t limit : {rlim_t(0), rlim_t(16)}) {
            SCOPED_TRACE(testing::Message() << saved.What << ", refused past " << limit << " bytes");
            const QString dir = trvtest::UserHome() + QStringLiteral("/save-failure");
            QDir(dir).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dir));
            const auto [file, save] = saved.Arrange(dir);
            const QByteArray old = ReadBytes(file);
            ASSERT_EQ(QFileInfo(file).isFile(), !saved.New) << file.toStdString();
            const QStringList beside = Entries(QFileInfo(file).path());

            QString told;
            {
                trvtest::TFileSizeLimit full(limit);
                ASSERT_TRUE(full.Active());
                told = save();
            }
            EXPECT_TRUE(ReadBytes(file) == old)
                << ReadBytes(file).size() << " bytes in place of " << old.size();
            EXPECT_EQ(Entries(QFileInfo(file).path()), beside);
            if (saved.Words)
                EXPECT_EQ(told, saved.Words(file, reason));
            else
                EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(file)) && told.contains(reason))
                    << "told: " << told.toStdString();

            // The same save on a disk that takes it replaces the file.
            boxes.clear();
            EXPECT_EQ(save(), QString());
            EXPECT_FALSE(ReadBytes(file) == old);
            if (saved.Then)
                saved.Then(file, old, boxes);
            QDir(dir).removeRecursively();
            for (const QString& name : QDir(QFileInfo(file).path()).entryList({QStringLiteral("*-backup*")}))
                QFile::remove(QFileInfo(file).path() + QLatin1Char('/') + name);
            QFile::remove(file);
        }
    TAppConfig::LoadConfig();
}
