/*
 * Checks how filter lists become text and Qt name filters, and how the browse functions set up a
 * QFileDialog and hand back the choice. A test puts a DialogAnswer in place first; the browse call
 * then runs into its runner instead of a visible dialog, and the test looks at the recorded
 * settings and the caller's value. The rule behind most checks is that a cancelled dialog leaves
 * the caller's string or edit as it was.
 */
#include "trvBrowseFileDialogs.h"
#include "trvBrowseFolderDialog.h"
#include "trvCommonDialogFilters.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace trv;

TEST(CommonDialogFilters, BuildsTheFilterTextAndMapsIndexesToCodes)
{
    TCommonDialogFilters Filters;
    EXPECT_EQ(Filters.GetFilterString(), "");
    Filters.Add(1, "Shape files", "*.shp");
    EXPECT_EQ(Filters.GetFilterString(), "Shape files|*.shp");
    Filters.Add(7, "Tables", "*.csv;*.txt", "csv");
    EXPECT_EQ(Filters.GetFilterString(), "Shape files|*.shp|Tables|*.csv;*.txt");
    // Filter indexes count from 1, and the code is the number passed to Add, not the position:
    // index 2 gives 7. With two filters both 0 and 3 are out of range.
    EXPECT_EQ(Filters.GetFilterCode(1), 1);
    EXPECT_EQ(Filters.GetFilterCode(2), 7);
    EXPECT_EQ(Filters.GetFilter(2).DefaultExt, "csv");
    EXPECT_EQ(Filters.GetFilter(1).DefaultExt, "");
    EXPECT_THROW(Filters.GetFilterCode(0), EArgumentOutOfRangeException);
    EXPECT_THROW(Filters.GetFilter(3), EArgumentOutOfRangeException);
}

// The extension is appended without adding a dot, so ".csv" gives "report.csv" but "csv" gives
// "reportcsv". A name that has an extension stays as it is, and the dot in the folder "dir.v2"
// does not count as one.
TEST(CommonDialogFilters, FormatFileNameAppendsTheDefaultExtensionAsStored)
{
    const TFilterItem Csv{1, "Tables", "*.csv", ".csv"};
    EXPECT_EQ(Csv.FormatFileName("report"), "report.csv");
    EXPECT_EQ(Csv.FormatFileName("report.txt"), "report.txt");
    EXPECT_EQ(Csv.FormatFileName("dir.v2/report"), "dir.v2/report.csv");
    const TFilterItem Bare{1, "Tables", "*.csv", "csv"};
    EXPECT_EQ(Bare.FormatFileName("report"), "reportcsv");
    const TFilterItem None{1, "Any", "*.*", ""};
    EXPECT_EQ(None.FormatFileName("report"), "report");
}

TEST(FileDialogNameFilters, TurnsPatternListsIntoTheDialogsForm)
{
    // Texts and patterns alternate between the bars; the semicolons within a pattern list become
    // the spaces Qt expects.
    EXPECT_EQ(FileDialogNameFilters("Shape files|*.shp|Tables|*.csv;*.txt"),
              QStringList({"Shape files (*.shp)", "Tables (*.csv *.txt)"}));
    EXPECT_TRUE(FileDialogNameFilters("").isEmpty());
}

namespace {

// Answers every dialog: records how it was set up, then picks Answer (or
// cancels when Answer is empty).
struct DialogAnswer
{
    // Read when a dialog runs, so one object can serve several calls, confirming some and
    // cancelling others.
    QString Answer;
    int Runs = 0;
    QString Title;
    QString Directory;
    QStringList NameFilters;
    QString DefaultSuffix;
    QFileDialog::AcceptMode Mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode FileMode = QFileDialog::AnyFile;
    bool ReadOnly = false;
    QWidget* Parent = nullptr;
    // Declared last, so the recorded fields exist before the runner can be called. The cast to a
    // reference throws if some other dialog is run.
    TModalDialogRunnerScope Scope{[this](QDialog& D) {
        auto& Dialog = dynamic_cast<QFileDialog&>(D);
        ++Runs;
        Title = Dialog.windowTitle();
        Directory = Dialog.directory().absolutePath();
        NameFilters = Dialog.nameFilters();
        DefaultSuffix = Dialog.defaultSuffix();
        Mode = Dialog.acceptMode();
        FileMode = Dialog.fileMode();
        ReadOnly = Dialog.testOption(QFileDialog::ReadOnly);
        Parent = Dialog.parentWidget();
        if (Answer.isEmpty())
            return int(QDialog::Rejected);
        // In folder mode the choice is made by moving the dialog into the folder; otherwise a file
        // is selected by name.
        if (Dialog.fileMode() == QFileDialog::Directory)
            Dialog.setDirectory(Answer);
        else
            Dialog.selectFile(Answer);
        return int(QDialog::Accepted);
    }};
};

class FileDialogs : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString Data() const { return Dir.filePath("Data"); }
    void SetUp() override
    {
        QDir(Dir.path()).mkpath("Data");
        QFile File(Dir.filePath("Data/a.shp"));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
};

} // namespace

TEST_F(FileDialogs, OpenStartsInTheFolderTheValueNames)
{
    struct Case
    {
        QString Value;
        QString ExpectedFolder;
    };
    // The value may be a folder, a file in a folder, or a file whose folder is missing; the last
    // gives no starting folder.
    for (const Case& C : {Case{Data(), Data()}, Case{Data() + "/a.shp", Data()},
                          Case{Dir.filePath("missing/x.shp"), QString()}}) {
        // Without a folder to start in the dialog opens where it opens by
        // default.
        const QString Expected =
            C.ExpectedFolder.isEmpty() ? QFileDialog().directory().absolutePath() : C.ExpectedFolder;
        // Created after the default folder was asked for. Answer stays empty, so the dialog is
        // cancelled and FileName must keep its value.
        DialogAnswer Answer;
        QString FileName = C.Value;
        EXPECT_FALSE(BrowseForFileOpen("Open shapes", FileName, "Shape files|*.shp"));
        EXPECT_EQ(FileName, C.Value);
        EXPECT_EQ(Answer.Directory, Expected) << C.Value.toStdString();
        EXPECT_EQ(Answer.Title, "Open shapes");
        EXPECT_EQ(Answer.NameFilters, QStringList({"Shape files (*.shp)"}));
        EXPECT_EQ(Answer.Mode, QFileDialog::AcceptOpen);
        EXPECT_EQ(Answer.DefaultSuffix, "");
    }
}

TEST_F(FileDialogs, ConfirmedChoicesAreWrittenBack)
{
    DialogAnswer Answer;
    Answer.Answer = Data() + "/a.shp";
    QString FileName;
    EXPECT_TRUE(BrowseForFileOpen("Open", FileName, "Shape files|*.shp"));
    EXPECT_EQ(FileName, Data() + "/a.shp");

    QLineEdit Edit;
    // The edit holds a folder and no file, so the save dialog has to start in that folder.
    Edit.setText(Data());
    Answer.Answer = Data() + "/out.csv";
    EXPECT_TRUE(BrowseForFileSave("Save", &Edit, "Tables|*.csv", ".csv"));
    EXPECT_EQ(Edit.text(), Data() + "/out.csv");
    EXPECT_EQ(Answer.Mode, QFileDialog::AcceptSave);
    // The extension went in as ".csv"; Qt drops the leading dot of a default suffix.
    EXPECT_EQ(Answer.DefaultSuffix, "csv");
    EXPECT_EQ(Answer.Directory, Data());

    Answer.Answer.clear();
    EXPECT_FALSE(BrowseForFileOpen("Open", &Edit, "Tables|*.csv"));
    EXPECT_EQ(Edit.text(), Data() + "/out.csv");
}

TEST_F(FileDialogs, WithoutAnAnswerNothingIsChosen)
{
    // The default runner on the offscreen platform shows nothing.
    QString FileName = "kept";
    // "kept" would show any write to the caller's value, even one that only cleared it.
    EXPECT_FALSE(BrowseForFileSave("Save", FileName, "Tables|*.csv", "csv"));
    EXPECT_EQ(FileName, "kept");
    QString Folder = "kept";
    EXPECT_FALSE(BrowseForFolderDlg("Pick", Folder));
    EXPECT_EQ(Folder, "kept");
}

TEST_F(FileDialogs, FolderChoiceEndsWithASeparator)
{
    DialogAnswer Answer;
    Answer.Answer = Data();
    QString Folder;
    EXPECT_TRUE(BrowseForFolderDlg("Pick a folder", Folder));
    // The dialog reports the folder without a separator and the function adds one. The root "/"
    // already ends in one and must not become "//".
    EXPECT_EQ(Folder, Data() + "/");
    EXPECT_EQ(Answer.FileMode, QFileDialog::Directory);
    EXPECT_FALSE(Answer.ReadOnly);

    Answer.Answer = "/";
    EXPECT_TRUE(BrowseForFolderDlg("Pick a folder", Folder));
    EXPECT_EQ(Folder, "/");

    QWidget Owner;
    Answer.Answer = Data();
    QString Directory = "kept";
    // The last argument decides the read-only option: false sets it, true leaves it off. The owner
    // passed in becomes the dialog's parent.
    EXPECT_TRUE(SelectDirectoryDialog(&Owner, "Pick", Directory, false));
    EXPECT_EQ(Directory, Data() + "/");
    EXPECT_TRUE(Answer.ReadOnly);
    EXPECT_EQ(Answer.Parent, &Owner);

    Answer.Answer.clear();
    EXPECT_FALSE(SelectDirectoryDialog(&Owner, "Pick", Directory, true));
    EXPECT_EQ(Directory, Data() + "/");
    EXPECT_FALSE(Answer.ReadOnly);
}
