#pragma once

// The Add Shape file dialog's Browse page: a shapefile picked on disk, the
// label it is listed under, its colour and its projection.

#include "skvAppComponent.h"
#include "trvColor.h"
#include "trvExecutor.h"
#include "trvPrjHelper.h"
#include "trvShapePrjUtils.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QTimer;
class QLabel;
class QLineEdit;

namespace gpn {
class TRulerColorShape;
}

namespace skv {

class TAppButton;

// The colour swatch of both pages, and the Browse button beside the file name.
constexpr int AddShapeSwatchWidth = 75;
constexpr int AddShapeSwatchHeight = 23;
constexpr int AddShapeBrowseWidth = 75;
constexpr int AddShapeBrowseHeight = 23;

// Asks the colour chooser for a colour preset to the swatch's; on OK the
// swatch takes it.
void ChooseSwatchColor(gpn::TRulerColorShape& Swatch);
// A swatch's colour in the stored form (no alpha).
trv::TColor SwatchColor(const gpn::TRulerColorShape& Swatch);
// How long the reading of a ".prj" may take before it is told unreadable
// (PrjReadingTooLongReason): its helper's deadline (trvPrjHelper.h), which
// a reading takes unless a test sets another.
using trv::PrjReadingDeadline;
using trv::PrjReadingTooLongReason;

// The ".prj" beside one shapefile, read once while the name stays the same:
// the projection a page selects, the question it asks and the file's
// opening all take this one reading. It is read off the window's thread, by
// a helper in a process of its own (trvPrjHelper.h), so that the window
// answers and the program goes on whatever the projection library does
// with the text, and is told unreadable once the deadline has passed; a reading that
// ends later is dropped, as is one whose name or page has gone. None when
// the projection library cannot be loaded: opening the file then says why.
class TPrjReading
{
public:
    // OnRead runs on the main thread when a reading ends, read or not.
    explicit TPrjReading(std::function<void()> OnRead = {});
    ~TPrjReading();
    TPrjReading(const TPrjReading&) = delete;
    TPrjReading& operator=(const TPrjReading&) = delete;

    // Starts reading the ".prj" beside ShpFileName (found whatever the case
    // of its name) unless it is the name read, or being read, last; true
    // when it started now.
    bool ReadFor(const QString& ShpFileName);
    void Forget();
    // A reading has started and not ended.
    bool Reading() const { return FReading; }
    const std::optional<trv::TPrjSystem>& System() const { return FSystem; }

    // Where readings run (a thread of their own each, trv::OwnThreadExecutor)
    // and how long they may take: options that tests set.
    void SetExecutor(trv::IExecutor& Executor) { FExecutor = &Executor; }
    void SetDeadline(std::chrono::milliseconds Value) { FDeadline = Value; }

private:
    void End(std::optional<trv::TPrjSystem> System);

    std::function<void()> FOnRead;
    trv::IExecutor* FExecutor;
    std::chrono::milliseconds FDeadline = trv::DefaultPrjHelperOptions().Limits.Deadline;
    std::unique_ptr<QTimer> FDeadlineTimer;
    bool FRead = false;
    bool FReading = false;
    QString FReadFor;
    std::optional<trv::TPrjSystem> FSystem;
    // What the reading under way hands its result to, new for each reading:
    // an earlier one finds it gone.
    std::shared_ptr<TPrjReading*> FLatest;
};

// The projection a ".prj" as read calls for: "NZGD2000" when it describes
// New Zealand Transverse Mercator, "WGS84" when it describes latitude and
// longitude (on any datum, in any angle unit, from any prime meridian);
// empty otherwise: no ".prj", one that cannot be read, another system, or
// no projection library.
QString ProjectionOfPrj(const std::optional<trv::TPrjSystem>& System);
// Whether the user will have ShpFileName read as Projection: asked, with the
// reason, when its ".prj" is there but cannot be read (it is not taken for
// none unasked); true without asking otherwise.
bool AcceptsPrjOf(const QString& ShpFileName, const std::optional<trv::TPrjSystem>& System,
                  const QString& Projection);

class TAddShapeLayout : public TAppComponent
{
public:
    TAddShapeLayout(QWidget* Owner, TAppController* Controller);

    QString ShapeFileName() const;
    void SetShapeFileName(const QString& Value);
    QString ShapeName() const;
    void SetShapeName(const QString& Value);
    trv::TColor ShapeColor() const;
    void SetShapeColor(trv::TColor Value);
    // The selected projection, "WGS84" when none is selected.
    QString Projection() const;
    // Selects the entry with that text, or the first when there is none.
    void SetProjection(const QString& Value);

    // Fills the projection list and selects "WGS84".
    void InitData() override;
    // False, after telling the user, when no file of that name exists or the
    // label is blank, or when the user will not have the file read as the
    // projection chosen after being told that its ".prj" cannot be read;
    // false, telling nothing, while its ".prj" is still being read (OnPrjRead
    // says when it has been). A name typed since the last choice has its
    // ".prj" read first, as a chosen file has.
    bool CheckData();
    // What a choice in the file dialog does: takes the name, the label when
    // none was typed, and the projection its ".prj" names.
    void ApplyChosenFile(const QString& FileName);
    // The ".prj" of the file named, as CheckData read it.
    const std::optional<trv::TPrjSystem>& PrjSystem() const { return FPrj.System(); }
    TPrjReading& PrjReading() { return FPrj; }
    // Whether the last CheckData was false only because the ".prj" was being
    // read.
    bool WaitsForPrj() const { return FWaitsForPrj; }
    // Runs when a reading of a ".prj" has ended.
    std::function<void()> OnPrjRead;

    // Lays out and takes the height of the lowest child.
    void UpdateSize() override;

    QLineEdit* FileNameEdit() const { return FFileNameEdit; }
    QLineEdit* LabelEdit() const { return FLabelEdit; }
    TAppButton* BrowseButton() const { return FBrowseButton; }
    gpn::TRulerColorShape* ColorShape() const { return FColorShape; }
    QComboBox* ProjectionList() const { return FProjectionList; }

protected:
    void DoLayout() override;

private:
    void Browse();
    // Reads the ".prj" beside FileName, once per name; when read, it selects
    // the projection the ".prj" names, if any, unless one was picked meanwhile:
    // a projection picked after the choice stays picked.
    void ReadProjectionOf(const QString& FileName);
    void PrjRead();

    QLabel* FFileNameLabel;
    QLineEdit* FFileNameEdit;
    TAppButton* FBrowseButton;
    QLabel* FLabelLabel;
    QLineEdit* FLabelEdit;
    QLabel* FColorLabel;
    gpn::TRulerColorShape* FColorShape;
    QLabel* FProjectionLabel;
    QComboBox* FProjectionList;
    // The ".prj" of the file name read last.
    TPrjReading FPrj;
    bool FPickedWhileReading = false;
    bool FWaitsForPrj = false;
};

} // namespace skv
