/*
 * Carries the file, header and indexing work common to raster images held in memory, while
 * concrete kinds supply the typed cell buffer through virtual calls. Opening runs Initialise to
 * read the header and pick a subsampling step, may then narrow to a resolution or window, and ends
 * in LoadData; ReadFile hands partial reads back row by row through LoadBufferValues. Two headers
 * are kept, the file's and one for a reduced or zoomed view, and NumRecs must match whichever
 * getHeader returns. BufferWrite clears FirstWrite on the first counted value, which also marks
 * the image as changed and lets destruction save it. Sequential access shares one BufferPointer,
 * so whole-image scans rewind first.
 */
#include "idlbIdrisiImageTypes.h"

#include "idHeaderUtils.h"
#include "idlFileIO.h"
#include "idlNumberText.h"
#include "idlbImageReclass.h"
#include "trmSHPReader.h"
#include "trmSpatialConst.h"
#include "trvFileIO.h"
#include "trvString.h"
#include "trvTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

Q_LOGGING_CATEGORY(lcIdrisiImage, "trv.rastrum.image")

namespace idl {

namespace {

constexpr int32_t kDefaultScreenWidth = 1920;
// Zero means "not set yet". SetScreenWidth stores at least 1, so zero cannot come back once a
// width is known.
std::atomic<int32_t> g_screenWidth{0};

// The tolerance is absolute, 0.0001 either side of zero. ReOpen uses it to recognise four zero
// bounds as a request for the whole image.
bool NearZero(float v)
{
    return std::fabs(v) <= 1e-4f;
}

} // namespace

void SetScreenWidth(int32_t pixels)
{
    // The lower limit of 1 also keeps the subsampling loops finite: with a screen width of 0,
    // their test "width / (2 * scale) >= screen" would hold for each larger scale.
    g_screenWidth = std::max(1, pixels);
}

void InitScreenWidthFromPrimaryScreen()
{
    int32_t width = kDefaultScreenWidth;
    // qGuiApp is null when no GUI application object exists, for example in a console run; the
    // default width is then stored.
    if (qGuiApp) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            width = screen->geometry().width();
    }
    SetScreenWidth(width > 0 ? width : kDefaultScreenWidth);
}

int32_t ScreenWidth()
{
    // The default returned off the GUI thread is not stored, so a later call on the GUI thread can
    // still measure the real screen.
    if (g_screenWidth.load() == 0) {
        // The screen may only be asked on the GUI thread; elsewhere the
        // default stands until someone sets it.
        if (qGuiApp && QThread::currentThread() == qGuiApp->thread())
            InitScreenWidthFromPrimaryScreen();
        else
            return kDefaultScreenWidth;
    }
    return g_screenWidth.load();
}

int32_t CellCount(int64_t width, int64_t height)
{
    // The product is formed in 64 bits so that an oversized grid is seen rather than wrapped:
    // 46340 x 46340 gives 2147395600 and fits, while 46341 x 46341 gives 2147488281 and is
    // refused.
    const int64_t count = width * height;
    if (width < 0 || height < 0 || count > std::numeric_limits<int32_t>::max())
        throw EImageFileError(QString("Invalid image size: %1 columns by %2 rows").arg(width).arg(height));
    return int32_t(count);
}

// ---------------------------------------------------------------- lifetime

TAbstractImage::TAbstractImage()
    : FHeader(std::make_unique<TImageHeader>()), FZoomHeader(std::make_unique<TImageHeader>())
{}

// Both headers are cloned, so each image owns its own pair. The cells are not copied here; a
// concrete kind must copy its own buffer. File name, read position and changed state carry over as
// they are.
TAbstractImage::TAbstractImage(const TAbstractImage& Source)
    : FirstWrite(Source.FirstWrite), MemOnly(Source.MemOnly), NumRecs(Source.NumRecs),
      BufferPointer(Source.BufferPointer), FNeverSave(Source.FNeverSave), FScaleImage(Source.FScaleImage),
      FDisplayWidth(Source.FDisplayWidth), FFileName(Source.FFileName),
      FHeader(std::make_unique<TImageHeader>(*Source.FHeader)),
      FZoomHeader(std::make_unique<TImageHeader>(*Source.FZoomHeader)), FIsZoomed(Source.FIsZoomed)
{}

// Delegating to the default constructor first makes sure both header objects exist before headerIn
// is copied into one of them. FirstWrite stays true, so the new image counts as unchanged until a
// value is written.
TAbstractImage::TAbstractImage(const QString& inFileName, const TImageHeader* headerIn) : TAbstractImage()
{
    if (!headerIn)
        throw EImageFileError("No image header information supplied");
    // FFileName is kept as the name of the cell file; a caller may pass the documentation name
    // instead and gets its ".img" companion.
    FFileName = trv::SameText(trv::ExtractFileExt(inFileName), ".doc")
                    ? trv::FindCompanionFile(inFileName, ".img")
                    : inFileName;
    headerIn->Copy(*FHeader);
    NumRecs = CellCount(FHeader->Width, FHeader->Height);
}

TAbstractImage::~TAbstractImage()
{
    // Only the documentation can be saved here. The derived part is already destroyed, so virtual
    // calls such as CellFileBytes no longer reach the kind's buffer; a concrete kind has to call
    // SaveCellsOnDestroy from its own destructor.
    StoreDocumentation();
}

bool TAbstractImage::SavesOnDestroy() const
{
    // FirstWrite is still true when no counted value has been written, so an image that was merely
    // opened and read is not written back.
    if (FirstWrite || MemOnly || FNeverSave)
        return false;
    if (FFileName.isEmpty())
        return false; // nowhere to save
    if (FIsZoomed || FScaleImage > 1) {
        // The cells held are fewer than the file's header describes.
        qCWarning(lcIdrisiImage) << "A changed zoomed or subsampled image is not saved:" << FFileName;
        return false;
    }
    return true;
}

void TAbstractImage::WriteCellFile(const QByteArray& bytes) const
{
    try {
        WriteWholeFile(FFileName, bytes);
    } catch (const trv::EStreamError&) {
        // Nesting keeps the stream error attached, so MessageWithCauses can report the underlying
        // reason along with the general text.
        std::throw_with_nested(EImageFileError("Blockwrite of image file failed"));
    }
}

void TAbstractImage::Save()
{
    if (MemOnly || FFileName.isEmpty())
        throw EImageFileError("The image is held in memory only and has no file to be saved to");
    if (FIsZoomed || FScaleImage > 1)
        throw EImageFileError("A zoomed or subsampled image holds fewer cells than its file and cannot be "
                              "saved: " +
                              FFileName);
    // The cells go first: if writing them throws, the documentation on disk is left as it was.
    WriteCellFile(CellFileBytes());
    // Zoomed and subsampled images were refused above, so FHeader is the header BufferWrite has
    // been updating and its minimum and maximum are current.
    FHeader->SaveAs(trv::FindCompanionFile(FFileName, ".doc"));
}

void TAbstractImage::SaveCellsOnDestroy()
{
    if (!SavesOnDestroy())
        return;
    // This runs during destruction, where an escaping exception would end the program, so a
    // failure is logged instead. Line breaks in the message become "; " to keep it on one log
    // line.
    try {
        WriteCellFile(CellFileBytes());
    } catch (const std::exception& e) {
        qCWarning(lcIdrisiImage).noquote() << "Saving the cells of" << FFileName
                                           << "failed:" << trv::MessageWithCauses(e).replace('\n', "; ");
    }
}

void TAbstractImage::StoreDocumentation()
{
    // The same test guards the cells, so cells and documentation are either both due for saving or
    // both skipped.
    if (!SavesOnDestroy())
        return;
    try {
        FHeader->SaveAs(trv::FindCompanionFile(FFileName, ".doc"));
    } catch (const std::exception& e) {
        qCWarning(lcIdrisiImage).noquote() << "Saving the documentation of" << FFileName
                                           << "failed:" << trv::MessageWithCauses(e).replace('\n', "; ");
    }
}

int32_t TAbstractImage::DisplayWidthInUse() const
{
    return FDisplayWidth > 0 ? FDisplayWidth : ScreenWidth();
}

TImageHeader* TAbstractImage::getHeader() const
{
    // The choice follows the current state, so a pointer obtained earlier may describe the wrong
    // cells after ReOpen or SetResolution, and Initialise replaces both header objects. Fetch it
    // again after any of them.
    return (FIsZoomed || FScaleImage > 1) ? FZoomHeader.get() : FHeader.get();
}

// ---------------------------------------------------------------- opening

void TAbstractImage::Initialise(bool aScaleBuff)
{
    FScaleImage = 1;
    if (trv::SameText(trv::ExtractFileExt(FFileName), ".doc"))
        FFileName = trv::FindCompanionFile(FFileName, ".img");
    FHeader = TImageHeader::Open(FFileName);
    if (FHeader->Width < 0 || FHeader->Height < 0)
        throw trv::Exception("Header doesn't contain required Width or Height value");
    // The zoom header starts as a full copy of the file's, so its bounds and size are valid even
    // before any reduction.
    FZoomHeader = std::make_unique<TImageHeader>(*FHeader);
    if (aScaleBuff) {
        const int32_t screen = DisplayWidthInUse();
        // Doubles the step while the halved result would still fill the screen. For 10000 columns
        // and a 1920 pixel screen, 5000 and 2500 pass but 1250 does not, so the step ends at 4 and
        // 2500 columns are kept.
        while (getHeader()->Width / (2 * FScaleImage) >= screen)
            FScaleImage *= 2;
        if (FScaleImage > 1)
            ReduceZoomHeader();
    }
    // Resolutions are derived again from bounds and cell counts, replacing those read from the
    // documentation; ReOpen, ReadFile and SetResolution divide by them.
    FHeader->ResolutionX = (FHeader->Maxx - FHeader->Minx) / float(FHeader->Width);
    FHeader->ResolutionY = (FHeader->Maxy - FHeader->Miny) / float(FHeader->Height);
    // Counts the cells that will be held, not those in the file, so it must come after the
    // subsampling step is settled.
    NumRecs = CellCount(getHeader()->Width, getHeader()->Height);
    FirstWrite = true;
    MemOnly = false;
    BufferPointer = 0;
    if (!QFileInfo::exists(FFileName))
        throw EImageFileError("Program atempted to open an image file which doesn't exist (" + FFileName +
                              ")");
}

// Expects the zoom header to hold the unreduced size, since a second call would divide again. The
// bounds stay and the cells grow: 1001 columns over 1001 units at step 4 become 250 columns of
// 4.004 units.
void TAbstractImage::ReduceZoomHeader()
{
    TImageHeader& zoom = *FZoomHeader;
    zoom.Width /= FScaleImage;
    zoom.Height /= FScaleImage;
    zoom.ResolutionX = (zoom.Maxx - zoom.Minx) / float(zoom.Width);
    zoom.ResolutionY = (zoom.Maxy - zoom.Miny) / float(zoom.Height);
}

void TAbstractImage::SetResolution(float aRequestedRes)
{
    // The step is rounded down to whole cells, and the added 0.01 keeps a quotient such as 3.9999
    // from dropping to 3. With 10 unit cells, a request for 40 gives 4, one for 25 gives 2, and
    // one finer than the file gives 1.
    FScaleImage = std::max(1, int32_t(aRequestedRes / FHeader->ResolutionX + 0.01f));
    if (FScaleImage > 1)
        ReduceZoomHeader();
    NumRecs = CellCount(getHeader()->Width, getHeader()->Height);
}

void TAbstractImage::OpenScaled(const QString& inFileName, bool aScaleBuff)
{
    FFileName = inFileName;
    // bad_alloc derives from std::exception, so its handler has to come first or the memory
    // message would never be reached.
    try {
        Initialise(aScaleBuff);
        LoadData();
    } catch (const std::bad_alloc&) {
        throw trv::Exception(QString("There was an error opening \"%1\". There was not enough free memory to "
                                     "open the image. Try opening the image in Norvaki x64 (64-bit).")
                                 .arg(QFileInfo(inFileName).fileName()));
    } catch (const std::exception& e) {
        // The cause follows the general text, so a damaged file says why.
        throw trv::Exception(QString("There was an error opening \"%1\". Please check the file and try again")
                                 .arg(inFileName) +
                             "\n" + QString::fromUtf8(e.what()));
    }
}

void TAbstractImage::OpenAtResolution(const QString& inFileName, float aRequestedRes)
{
    FFileName = inFileName;
    // False leaves the step at 1, so SetResolution alone decides it. SetResolution must in turn
    // run before LoadData because it fixes NumRecs. Unlike OpenScaled, errors pass through
    // unwrapped.
    Initialise(false);
    SetResolution(aRequestedRes);
    LoadData();
}

void TAbstractImage::OpenZoomWindow(const QString& inFileName, float aminx, float amaxx, float aminy,
                                    float amaxy)
{
    FFileName = inFileName;
    Initialise(true);
    // ReOpen sets the step back to 1 and works it out for the window, so the step Initialise chose
    // for the whole image does not carry over. It also loads the cells.
    ReOpen(aminx, amaxx, aminy, amaxy);
}

void TAbstractImage::ReOpen(float aminx, float amaxx, float aminy, float amaxy)
{
    TImageHeader& zoom = *FZoomHeader;
    // Four zero bounds ask for the whole image again, and the zoom header is restored from the
    // file's; the step below may still subsample it.
    if (NearZero(aminx) && NearZero(amaxx) && NearZero(aminy) && NearZero(amaxy)) {
        zoom = *FHeader;
        FIsZoomed = false;
    } else {
        zoom.Minx = aminx;
        zoom.Maxx = amaxx;
        zoom.Miny = aminy;
        zoom.Maxy = amaxy;
        FIsZoomed = true;
    }
    // Starts again from full detail, since a smaller window may need less subsampling than the
    // previous view.
    FScaleImage = 1;
    // Window bounds and resolutions come from outside: a count that is not
    // a number or passes the integer range is no window of this image.
    const float width = std::nearbyint((zoom.Maxx - zoom.Minx) / FHeader->ResolutionX);
    const float height = std::nearbyint(std::fabs(zoom.Maxy - zoom.Miny) / FHeader->ResolutionY);
    const float firstRowCells = std::nearbyint(std::fabs(FHeader->Maxy - zoom.Maxy) / FHeader->ResolutionY);
    const float firstColCells = std::nearbyint((zoom.Minx - FHeader->Minx) / FHeader->ResolutionX);
    // The limit is 2 to the power 31, which a float holds exactly. Staying strictly below it, and
    // excluding infinities and NaN, keeps the later casts to int32_t defined.
    const auto countable = [](float v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0f; };
    if (!countable(width) || !countable(height) || !countable(firstRowCells) || !countable(firstColCells))
        throw EImageFileError("The zoom window must lie within the bounds of the image");
    zoom.Width = int32_t(width);
    zoom.Height = int32_t(height);
    const int32_t screen = DisplayWidthInUse();
    while (zoom.Width / (2 * FScaleImage) >= screen)
        FScaleImage *= 2;
    // Integer division can reach zero for a thin window: 3 rows at step 4 leave none, which the
    // size test below refuses.
    zoom.Width /= FScaleImage;
    zoom.Height /= FScaleImage;
    zoom.ResolutionX = (zoom.Maxx - zoom.Minx) / float(zoom.Width);
    zoom.ResolutionY = (zoom.Maxy - zoom.Miny) / float(zoom.Height);

    // A window must lie within the file: every row and column it reads.
    const int64_t firstRow = int64_t(firstRowCells);
    const int64_t firstCol = int64_t(firstColCells);
    // Tests the last row and column really read, not the window's edge. In a file of 1000 rows, 50
    // rows from row 900 at step 2 end at row 998 and pass; 51 rows would reach row 1000 and fail.
    if (zoom.Width <= 0 || zoom.Height <= 0 || firstRow < 0 || firstCol < 0 ||
        firstRow + int64_t(zoom.Height - 1) * FScaleImage >= FHeader->Height ||
        firstCol + int64_t(zoom.Width - 1) * FScaleImage >= FHeader->Width)
        throw EImageFileError("The zoom window must lie within the bounds of the image");
    NumRecs = CellCount(zoom.Width, zoom.Height);
    LoadData();
}

void TAbstractImage::CheckCellFile(int32_t size) const
{
    if (!QFileInfo::exists(FFileName))
        throw EImageFileError(FFileName + " does not exist.");
    // Uses the whole file's size even for a zoomed view, and multiplies in 64 bits. A 1000 x 500
    // image of 4 byte cells must be exactly 2000000 bytes long.
    const int64_t expected = int64_t(FHeader->Width) * int64_t(FHeader->Height) * size;
    if (QFileInfo(FFileName).size() != expected)
        throw EImageFileError("File size determined from image header does not match actual file");
}

// For a partial read, row must have room for a full row of the file, not just the window's width,
// and cells is left to LoadBufferValues. For a whole read, cells must hold NumRecs values and row
// is not used.
void TAbstractImage::ReadFile(int32_t size, void* cells, void* row)
{
    CheckCellFile(size);
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImageFileError(QString("Cannot open file \"%1\". %2").arg(FFileName, file.errorString()));
    if (!FIsZoomed && FScaleImage == 1) {
        const qint64 bytes = qint64(NumRecs) * size;
        if (file.read(static_cast<char*>(cells), bytes) != bytes)
            throw EImageFileError("Image file blockread failed (not all image file records were read)");
        return;
    }
    const TImageHeader& zoom = *FZoomHeader;
    // The same rounding as in ReOpen, so the limits checked there hold for the rows read here. For
    // an image that is subsampled but not zoomed, the bounds match the file's and both offsets are
    // 0.
    const int64_t firstRow =
        int64_t(std::nearbyint(std::fabs(FHeader->Maxy - zoom.Maxy) / FHeader->ResolutionY));
    const int32_t firstCol = int32_t(std::nearbyint((zoom.Minx - FHeader->Minx) / FHeader->ResolutionX));
    const qint64 rowBytes = qint64(FHeader->Width) * size;
    int32_t count = 0;
    for (int32_t k = 0; k < zoom.Height; ++k) {
        // Whole rows are skipped between reads: from row 0 at step 4 the rows taken are 0, 4, 8
        // and so on.
        const int64_t fileRow = firstRow + int64_t(k) * FScaleImage;
        if (!file.seek(fileRow * rowBytes) || file.read(static_cast<char*>(row), rowBytes) != rowBytes)
            throw trv::Exception("Attempted to read past the end of the file");
        // count is passed by reference and not advanced here, so the kind must move it on as it
        // fills cells or each row would overwrite the last.
        LoadBufferValues(count, firstCol);
    }
}

// ---------------------------------------------------------------- cells

void TAbstractImage::CheckIndexAndRaiseOnError(int32_t index) const
{
    if (index < 0 || index >= NumRecs)
        throw EImageFileError(QString("Failed to read record from image at index %1 (Valid range: 0 - %2).")
                                  .arg(index)
                                  .arg(NumRecs - 1));
}

float TAbstractImage::ReadCR(int32_t c, int32_t r)
{
    if (c <= 0 || r <= 0)
        throw trv::EArgumentException("ReadCR index values are 1 based");
    // Turns 1 based column and row into a 0 based index along rows: column 3, row 2 of a 10 column
    // image is (2 - 1) * 10 + (3 - 1) = 12.
    return BufferRead((r - 1) * getHeader()->Width + (c - 1));
}

void TAbstractImage::WriteCR(int32_t c, int32_t r, float val)
{
    BufferWrite((r - 1) * getHeader()->Width + (c - 1), val);
}

// The results are 0 based, unlike the arguments of ReadCR and WriteCR, and are meant for r * Width
// + c. Points exactly on the bounds are accepted. With bounds 0 to 100 and 10 columns, x = 25
// gives column 2, and x = 100 gives 10, pulled back to 9.
void TAbstractImage::XYtoCR(float x, float y, int32_t& c, int32_t& r) const
{
    const TImageHeader& h = *getHeader();
    if (x < h.Minx)
        throw trv::EArgumentException("X is less than the MinX value of the image");
    if (x > h.Maxx)
        throw trv::EArgumentException("X is higher than the MaxX value of the image");
    if (y < h.Miny)
        throw trv::EArgumentException("Y is less than the MinY value of the image");
    if (y > h.Maxy)
        throw trv::EArgumentException("Y is higher than the MaxY value of the image");
    const float fx = (x - h.Minx) / (h.Maxx - h.Minx);
    const float fy = (h.Maxy - y) / (h.Maxy - h.Miny);
    c = int32_t(h.Width * fx);
    r = int32_t(h.Height * fy);
    // The east and south edges belong to the last column and row.
    if (c >= h.Width)
        c = h.Width - 1;
    if (r >= h.Height)
        r = h.Height - 1;
}

// Takes 1 based positions and returns the north-west corner of the cell, not its centre: column 1,
// row 1 gives Minx and Maxy of the file header.
void TAbstractImage::CRtoXY(int32_t c, int32_t r, float& x, float& y) const
{
    x = float(c - 1) * FHeader->ResolutionX + FHeader->Minx;
    y = FHeader->Maxy - float(r - 1) * FHeader->ResolutionY;
}

float TAbstractImage::ReadXY(float x, float y)
{
    // Set to zero so the log line below has defined values when XYtoCR throws before assigning
    // them.
    int32_t c = 0, r = 0, index = 0;
    try {
        XYtoCR(x, y, c, r);
        index = r * getHeader()->Width + c;
        return BufferRead(index);
    } catch (...) {
        qCDebug(lcIdrisiImage).noquote() << QString::asprintf(
            "TAbstractImage.ReadXY failed: x=%.4f, y=%.4f, c=%d, r=%d, index=%d", x, y, c, r, index);
        // A bare throw passes the original exception on with its own type; the handler merely
        // records the position.
        throw;
    }
}

// Finds the cell by dividing by the header's cell size, where XYtoCR scales by the share of the
// extent, so the header needs non-zero resolutions.
void TAbstractImage::WriteXY(float x, float y, float val)
{
    const TImageHeader& h = *getHeader();
    const int32_t column = int32_t((x - h.Minx) / h.ResolutionX);
    const int32_t row = int32_t((h.Maxy - y) / h.ResolutionY);
    BufferWrite(row * h.Width + column, val);
}

// The base class has no cells, so it just checks the index; a concrete kind overrides this to
// return the value from its buffer.
float TAbstractImage::BufferRead(int32_t index)
{
    CheckIndexAndRaiseOnError(index);
    return 0;
}

// Checks the index and keeps the header's value range up to date; storing the value is left to the
// concrete kind.
void TAbstractImage::BufferWrite(int32_t index, float val)
{
    if (index < 0 || index >= NumRecs)
        throw EImageFileError("Image file buffer access violation");
    TImageHeader& h = *getHeader();
    // Flag values must not stretch the range. With a header flag of -9999, writing -9999 or
    // anything lower leaves minimum and maximum alone.
    const bool counts = !trm::TSpatialConst::IsFlag(val) && (!h.Flag || val > h.FlagValue);
    if (!counts)
        return;
    // The first counted value replaces both limits, because the old ones describe earlier
    // contents. Later writes can only widen the range; overwriting an extreme value does not
    // narrow it.
    if (FirstWrite) {
        h.MinValue = val;
        h.MaxValue = val;
        FirstWrite = false;
    } else {
        h.MinValue = std::min(h.MinValue, val);
        h.MaxValue = std::max(h.MaxValue, val);
    }
}

float TAbstractImage::FileRead()
{
    const float value = BufferRead(BufferPointer);
    // Advanced only after a successful read, so a failed one leaves the position unchanged.
    // Reading past the end fails in the index check.
    ++BufferPointer;
    return value;
}

void TAbstractImage::FileWrite(float val)
{
    BufferWrite(BufferPointer, val);
    ++BufferPointer;
}

void TAbstractImage::ResetFile()
{
    BufferPointer = 0;
}

trm::TRange TAbstractImage::GetRangeBetween(float minVal, float maxVal, bool silent)
{
    ResetFile();
    trm::TRange range{minVal, maxVal};
    if (NumRecs == 0)
        return range;
    bool found = false;
    // Equal limits mean "take all cells"; otherwise both ends are excluded. Between 0 and 100, the
    // cells 0, 5 and 100 give the range 5 to 5.
    const bool all = minVal == maxVal;
    while (!EndOfFile()) {
        const float v = FileRead();
        if (!all && !(v > minVal && v < maxVal))
            continue;
        if (!found) {
            range.Min = range.Max = v;
            found = true;
        } else {
            range.Min = std::min(range.Min, v);
            range.Max = std::max(range.Max, v);
        }
    }
    ResetFile();
    // With no match, a silent call returns 0 to 0 if the header's flag value is negative, and
    // otherwise the limits it was given.
    if (!found) {
        if (getHeader()->FlagValue < 0)
            range = trm::TRange{0, 0};
        if (!silent)
            throw EImageFileError("Error scanning image file: no values in specified range.");
    }
    return range;
}

trm::TRange TAbstractImage::GetRange()
{
    return GetRangeBetween(0, 0, false);
}

// ---------------------------------------------------------------- streams

QByteArray TAbstractImage::GetBytes()
{
    return QByteArray(static_cast<const char*>(GetElement0Ptr()), qsizetype(GetDataTypeSize()) * NumRecs);
}

void TAbstractImage::SetBytes(const QByteArray& bytes)
{
    // The length must match exactly, and the test comes before the copy, so a wrong buffer leaves
    // the cells unchanged.
    if (bytes.size() != qsizetype(GetDataTypeSize()) * NumRecs)
        throw trv::Exception("Unexpected buffer size");
    // memcpy needs valid pointers even for zero bytes, and an empty image may have no first
    // element to point to.
    if (!bytes.isEmpty())
        std::memcpy(GetElement0Ptr(), bytes.constData(), size_t(bytes.size()));
}

void TAbstractImage::SaveToStream(QIODevice& Stream)
{
    const QByteArray bytes = GetBytes();
    // write may accept fewer bytes or return -1; both differ from the full size and count as
    // failure.
    if (Stream.write(bytes) != bytes.size())
        throw trv::EWriteError("Cannot write the image cells: " + Stream.errorString());
}

void TAbstractImage::LoadFromStream(QIODevice& Stream)
{
    // Never read more than the cells can hold: one byte more already fails.
    const qint64 wanted = qint64(GetDataTypeSize()) * NumRecs;
    // A stream that ends early or carries on gives the wrong length and SetBytes throws, so the
    // cells must be the last thing in the stream.
    SetBytes(Stream.read(wanted + 1));
}

// ---------------------------------------------------------------- whole image

void TAbstractImage::Reclass(TAbstractImage& outImage, const TKey& key)
{
    ResetFile();
    outImage.ResetFile();
    // Both images advance in step, so outImage needs at least as many cells as this one or its
    // write fails. Both positions are left after the last cell handled.
    while (!EndOfFile())
        outImage.FileWrite(key.CheckRange(FileRead()));
    key.CopyToImage(*outImage.Header());
}

namespace {

// A shape holds the point when its ring test gives inside or edge and, for
// a part of a record of several parts, no other part of that record does.
bool ShapeHolds(const trm::TPolyMap& map, int32_t index, const trv::TFloatPoint& point)
{
    const trm::TSHPPolygon* shape = map.GetShape(index);
    if (shape->PointInPoly(point) < 0)
        return false;
    if (shape->Count() == 1)
        return true;
    // Parts of a record sit next to each other and share an Id, so the scan stops at the first
    // different one. A point inside a hole lies in both the outer ring and the hole's ring, and is
    // therefore rejected.
    for (int32_t i = index - 1; i >= 0 && map.GetShape(i)->Id() == shape->Id(); --i)
        if (map.GetShape(i)->PointInPoly(point) >= 0)
            return false;
    for (int32_t i = index + 1; i < map.ShapeCount() && map.GetShape(i)->Id() == shape->Id(); ++i)
        if (map.GetShape(i)->PointInPoly(point) >= 0)
            return false;
    return true;
}

bool BoxHolds(const trm::TSHPPolygon& shape, float x, float y)
{
    return shape.MinX <= x && x <= shape.MaxX && shape.MinY <= y && y <= shape.MaxY;
}

} // namespace

void TAbstractImage::FillShape(const QString& ShpFile, const trv::TSingleArray* dataarr)
{
    FHeader->Flag = true;
    FHeader->FlagValue = -9999;
    FHeader->FlagDef = "Missing Data";
    FHeader->Categories.clear();
    // From here on the image is barred from both Save and saving on destruction, so the fill stays
    // in memory.
    MemOnly = true;

    auto map = trm::TPolyMap::Open(ShpFile, trv::clBlack);
    // Values are matched to shapes by index; extra values are ignored, but too few would be read
    // past the end.
    if (dataarr && qsizetype(dataarr->size()) < map->ShapeCount())
        throw trv::EArgumentOutOfRangeException(
            QString("dataarr holds %1 values for %2 shapes").arg(dataarr->size()).arg(map->ShapeCount()));
    auto value = [dataarr](int32_t shape) { return dataarr ? (*dataarr)[size_t(shape)] : -9990.0f; };

    const TImageHeader& h = *getHeader();
    int32_t current = 0;
    map->GetShape(current); // a shapefile without shapes fails here
    for (int32_t r = 0; r < h.Height; ++r) {
        for (int32_t c = 0; c < h.Width; ++c) {
            // The point tested is the cell's north-west corner: with bounds 0 to 100 and 10
            // columns, c = 3 tests x = 30.
            const float x = h.Minx + (h.Maxx - h.Minx) * float(c) / float(h.Width);
            const float y = h.Maxy - (h.Maxy - h.Miny) * float(r) / float(h.Height);
            const trv::TFloatPoint point{x, y};
            int32_t found = -1;
            // Neighbouring cells tend to fall in the same shape, so the last hit is tried first.
            // Where shapes overlap, it therefore wins over one with a lower index.
            if (ShapeHolds(*map, current, point)) {
                found = current;
            } else {
                for (int32_t i = 0; i < map->ShapeCount(); ++i) {
                    if (BoxHolds(*map->GetShape(i), x, y) && ShapeHolds(*map, i, point)) {
                        found = i;
                        break;
                    }
                }
            }
            // Cells outside all shapes are not written and keep the value they had.
            if (found >= 0) {
                current = found;
                WriteCR(c + 1, r + 1, value(found));
            }
        }
    }
}

namespace {

void AppendLine(QByteArray& out, const QString& line)
{
    out += line.toUtf8();
    out += "\r\n";
}

} // namespace

void TAbstractImage::ExportARCGrid(const QString& outFN, float nullVal)
{
    // An empty name is quietly treated as nothing to do, here and in the other exports.
    if (outFN.isEmpty())
        return;
    const TImageHeader& h = *getHeader();
    // A text grid: "." whatever the number format, so it reads back as
    // written; corners and cell size keep every digit they need.
    QByteArray out;
    AppendLine(out, "ncols         " + QString::number(h.Width));
    AppendLine(out, "nrows         " + QString::number(h.Height));
    AppendLine(out, "xllcorner     " + DotFixedExactText(h.Minx, 5));
    AppendLine(out, "yllcorner     " + DotFixedExactText(h.Miny, 5));
    AppendLine(out, "cellsize      " + DotFixedExactText(h.ResolutionX, 5));
    AppendLine(out, "nodata_value  " + QString::asprintf("%.5f", double(nullVal)));
    ResetFile();
    // The cells come in buffer order, north row first, and are written as they are; nullVal
    // appears only in the heading.
    for (int32_t r = 0; r < h.Height; ++r) {
        QString line;
        for (int32_t c = 0; c < h.Width; ++c)
            line += QString::asprintf("%5.4f ", double(FileRead()));
        AppendLine(out, line);
    }
    ResetFile();
    // The text is built completely before the file is touched, so a failure while reading cells
    // leaves an existing file as it was.
    WriteWholeFile(outFN, out);
}

void TAbstractImage::ExportXYZGrid(const QString& outFN, float /*nullVal*/)
{
    if (outFN.isEmpty())
        return;
    const TImageHeader& h = *getHeader();
    QByteArray out;
    ResetFile();
    for (int32_t r = 1; r <= h.Height; ++r) {
        for (int32_t c = 1; c <= h.Width; ++c) {
            const float x = float(c - 1) * h.ResolutionX + h.Minx;
            // r starts at 1, so y is the cell's south edge while x is its west edge: with Maxy 100
            // and resolution 10, the first row gives 90.
            const float y = h.Maxy - float(r) * h.ResolutionY;
            AppendLine(out,
                       UserFixedText(x, 4) + ' ' + UserFixedText(y, 4) + ' ' + UserFixedText(FileRead(), 4));
        }
    }
    ResetFile();
    WriteWholeFile(outFN, out);
}

void TAbstractImage::ExportNodeGrid(const QString& inFN, const QString& outFN, float /*nullVal*/)
{
    if (inFN.isEmpty() || outFN.isEmpty())
        return;
    // Text that is not a number becomes -9999, which the test further down uses to drop the line.
    auto number = [](const QString& text) {
        double value = 0;
        return (trv::IsNumber(text) && trv::TryStrToFloat(text, value)) ? float(value) : -9999.0f;
    };
    QFile input(inFN);
    OpenForReading(input);
    trv::TTextFileReader reader(&input);
    QByteArray out;
    while (!reader.EndOfFile()) {
        const QString line = reader.ReadLine();
        // A tab takes precedence, so spaces around tab-separated values do not split the line in
        // the wrong place.
        const QChar separator = line.contains('\t') ? QChar('\t') : QChar(' ');
        const int at = int(line.indexOf(separator));
        // A line without a separator, such as a title or an empty line, is copied unchanged.
        if (at < 0) {
            AppendLine(out, line);
            continue;
        }
        const float x = number(line.left(at));
        const float y = number(line.mid(at + 1));
        // Coordinates at or below -9999 are dropped as well. A point outside the image makes
        // ReadXY throw, which ends the export before the output is written.
        if (x > -9999 && y > -9999)
            AppendLine(out, line + "      " + UserGeneralText(ReadXY(x, y), 15));
    }
    WriteWholeFile(outFN, out);
}

} // namespace idl
