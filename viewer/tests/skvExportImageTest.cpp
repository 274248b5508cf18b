// Export image's save dialog, ended with a name in every way a user ends it,
// with real keys and clicks: the map's image is written where the name says,
// or the user is told why not.

#include "skvAppController.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"
#include "skvMainTitlebarLayout.h"
#include "skvMainToolbarLayout.h"

#include "TestSupport.h"
#include "skvViewerFixtures.h"
#include "trvMessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace skv;

namespace {

enum TEnd
{
    enReturn,    // Return in the name field
    enSaveButton // a click on the dialog's Save button
};

struct ExportCase
{
    const char* Name;
    // Typed into the name field, relative to the test's folder, one entry
    // per time the dialog is ended (a folder's name takes the dialog into it).
    std::vector<const char*> Typed;
    TEnd End;
    // The file written, relative to the test's folder; empty for none.
    const char* Written;
    // The box that tells why not, "%1" standing for the test's folder; empty
    // for none.
    const char* Told;
    // A file there before, whose name begins as the typed one does (the
    // name field's completion offers it); empty for none.
    const char* There = "";
};

// Names the case in failure messages.
void PrintTo(const ExportCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class ExportImageTest : public ::testing::TestWithParam<ExportCase>
{
protected:
    void SetUp() override
    {
        const QString name = QString::fromLatin1(GetParam().Name);
        StoreDir = trvtest::UserHome() + "/export-store";
        Out = trvtest::UserHome() + "/export/" + name;
        QDir(Out).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Out + "/folder"));
        if (*GetParam().There) {
            QFile there(Out + "/" + QString::fromUtf8(GetParam().There));
            ASSERT_TRUE(there.open(QIODevice::WriteOnly));
        }
        ASSERT_NO_FATAL_FAILURE(skvtest::ShowMainWindowWithSample(StoreDir, Form));
        // The map to export.
        gpn::TGeoPaneControl* map = Map();
        QTest::mouseClick(map, Qt::LeftButton, {}, map->rect().center());
        ASSERT_EQ(Form->Controller()->MapForImageCommand(), map);
    }

    void TearDown() override { Form.reset(); }

    gpn::TGeoPaneControl* Map() const { return Form->ForecastHost()->Panels().at(0)->Map(); }

    static QAbstractButton* SaveButton(QFileDialog& Dialog)
    {
        auto* box = Dialog.findChild<QDialogButtonBox*>();
        if (!box)
            return nullptr;
        for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Save, QDialogButtonBox::Open})
            if (QAbstractButton* b = box->button(which))
                return b;
        return nullptr;
    }

    // Types Text into the dialog's name field as a user does, a key at a
    // time, and ends it the way End says. When an entry of the folder begins
    // as the typed name does, the field's completion offers it in a pop-up
    // once the folder is read, which happens on a thread of its own: the end
    // waits for the pop-up, so that it is always ended with the pop-up up.
    static void TypeAndEnd(QFileDialog& Dialog, const QString& Text, TEnd End)
    {
        auto* edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, Text);
        ASSERT_EQ(edit->text(), Text);
        const QFileInfo typed(Text);
        if (!QDir(typed.absolutePath())
                 .entryList({typed.fileName() + "*"}, QDir::AllEntries | QDir::NoDotAndDotDot)
                 .isEmpty()) {
            QCompleter* completion = edit->completer();
            ASSERT_NE(completion, nullptr);
            ASSERT_TRUE(trvtest::PumpUntil([&] { return completion->popup()->isVisible(); }));
        }
        if (End == enReturn) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QAbstractButton* save = SaveButton(Dialog);
            ASSERT_NE(save, nullptr);
            ASSERT_TRUE(save->isEnabled());
            QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
        }
    }

    QString StoreDir;
    QString Out;
    std::unique_ptr<TMainForm> Form;
};

TEST_P(ExportImageTest, TheImageIsWrittenOrTheReasonTold)
{
    const ExportCase& c = GetParam();
    QStringList boxes;
    trv::TMsgBoxPresenterScope presenter([&](const trv::TMsgBoxRequest& R) {
        boxes << R.Title + ": " + R.Text;
        return uint32_t(trv::IDOK);
    });
    int dialogs = 0;
    QStringList stillOpen;
    trv::TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        ++dialogs;
        auto* files = dynamic_cast<QFileDialog*>(&Dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->show();
        if (!trvtest::WaitForWindowExposed(files))
            return int(QDialog::Rejected);
        for (const char* typed : c.Typed) {
            if (!files->isVisible()) {
                ADD_FAILURE() << "the dialog closed before \"" << typed << "\" was typed";
                break;
            }
            TypeAndEnd(*files, Out + "/" + QString::fromUtf8(typed), c.End);
            // What the dialog does with the name it was given is done once
            // the events it queued are.
            trvtest::DeliverPostedEvents();
        }
        if (files->isVisible()) {
            stillOpen << files->directory().absolutePath();
            files->reject();
        }
        return files->result();
    });
    QWidget* button = Form->TitlebarLayout()->Toolbar()->Button("Export image");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    trvtest::DeliverPostedEvents();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(stillOpen.isEmpty()) << "the dialog stayed open in " << stillOpen.join(", ").toStdString();

    const QString told = QString::fromUtf8(c.Told);
    if (told.isEmpty())
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    else
        EXPECT_EQ(boxes, QStringList{told.arg(Out)});

    // Only the file named is written: nothing else appears in the folders.
    QStringList written;
    for (const QString& sub : {QString(), QStringLiteral("/folder")})
        for (const QString& f : QDir(Out + sub).entryList(QDir::Files))
            written << (sub.isEmpty() ? f : sub.mid(1) + "/" + f);
    written.removeOne(QString::fromUtf8(c.There));
    const QString expected = QString::fromUtf8(c.Written);
    EXPECT_EQ(written, expected.isEmpty() ? QStringList() : QStringList{expected});
    if (expected.isEmpty())
        return;
    QFile file(Out + "/" + expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << "not a PNG";
    const QImage image = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    const QImage map = TAppController::MapImageForCopy(*Map()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), map.size());
    EXPECT_TRUE(image == map) << "the file is not the map's image";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExportImageTest,
    ::testing::Values(
        ExportCase{"ReturnInTheNameField", {"map.png"}, enReturn, "map.png", ""},
        ExportCase{"TheSaveButton", {"map.png"}, enSaveButton, "map.png", ""},
        ExportCase{"ANameWithoutExtensionByReturn", {"map"}, enReturn, "map.png", ""},
        ExportCase{"ANameWithoutExtensionBySave", {"map"}, enSaveButton, "map.png", ""},
        ExportCase{
            "ReturnWhileTheCompletionOffersAnotherFile", {"map"}, enReturn, "map.png", "", "mapping.png"},
        ExportCase{
            "SaveWhileTheCompletionOffersAnotherFile", {"map"}, enSaveButton, "map.png", "", "mapping.png"},
        ExportCase{
            "AFoldersNameGoesIntoIt", {"folder", "folder/inside.png"}, enReturn, "folder/inside.png", ""},
        ExportCase{"AFoldersNameBySaveGoesIntoIt",
                   {"folder", "folder/inside"},
                   enSaveButton,
                   "folder/inside.png",
                   ""},
        ExportCase{"AFolderThatDoesNotExist",
                   {"missing/map.png"},
                   enReturn,
                   "",
                   "Error: Cannot create file \"%1/missing/map.png\". No such file or directory"}),
    [](const ::testing::TestParamInfo<ExportCase>& I) { return std::string(I.param.Name); });

} // namespace
