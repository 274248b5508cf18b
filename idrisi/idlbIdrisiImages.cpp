#include "idlbIdrisiImages.h"

#include "idHeaderUtils.h"
#include "idlNumberText.h"
#include "trmSpatialConst.h"
#include "trvMemoryPolicy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace idl {

// ---------------------------------------------------------------- kinds

namespace {

template <typename T> class TImageKindOf final : public TImageKind
{
public:
    explicit TImageKindOf(const char* typeID) : FTypeID(typeID) {}
    QString TypeID() const override { return FTypeID; }
    std::unique_ptr<TAbstractImage> Create(const QString& inFileName,
                                           const TImageHeader* headerIn) const override
    {
        return std::make_unique<T>(inFileName, headerIn);
    }
    std::unique_ptr<TAbstractImage> Copy(const TAbstractImage& Source) const override
    {
        const T* typed = dynamic_cast<const T*>(&Source);
        if (!typed)
            throw trv::EInvalidOperation("Unable to copy image, unsupported image type");
        return std::make_unique<T>(*typed);
    }
    std::unique_ptr<TAbstractImage> Open(const QString& inFileName, bool aScaleBuff) const override
    {
        return T::Open(inFileName, aScaleBuff);
    }
    std::unique_ptr<TAbstractImage> OpenAtResolution(const QString& inFileName,
                                                     float aRequestedRes) const override
    {
        if constexpr (std::is_base_of_v<TAsciiImage, T>) {
            return T::Open(inFileName, false); // text images are read whole
        } else {
            auto image = std::make_unique<T>();
            image->OpenAtResolution(inFileName, aRequestedRes);
            return image;
        }
    }
    std::unique_ptr<TAbstractImage> OpenZoomed(const QString& inFileName, float aminx, float amaxx,
                                               float aminy, float amaxy) const override
    {
        if constexpr (std::is_base_of_v<TAsciiImage, T>) {
            return T::Open(inFileName, false);
        } else {
            auto image = std::make_unique<T>();
            image->OpenZoomWindow(inFileName, aminx, amaxx, aminy, amaxy);
            return image;
        }
    }

private:
    const char* FTypeID;
};

template <typename T> std::unique_ptr<T> OpenBinary(const QString& inFileName, bool aScaleBuff)
{
    auto image = std::make_unique<T>();
    image->OpenScaled(inFileName, aScaleBuff);
    return image;
}

// Rounds to the nearest integer, halves to even, and keeps the low bits.
template <typename Cell> Cell StoredCell(float val)
{
    if constexpr (std::is_same_v<Cell, float>) {
        return val;
    } else {
        const double rounded = std::nearbyint(double(val));
        if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e18)
            throw EImageFileError(
                QString("The value %1 cannot be stored in an integer cell").arg(double(val)));
        return Cell(int64_t(rounded) & ((int64_t(1) << (8 * sizeof(Cell))) - 1));
    }
}

} // namespace

TAbstractImageClass TRealImage::Kind()
{
    static const TImageKindOf<TRealImage> kind("REAL");
    return &kind;
}

TAbstractImageClass TByteImage::Kind()
{
    static const TImageKindOf<TByteImage> kind("BYTE");
    return &kind;
}

TAbstractImageClass TIntegerImage::Kind()
{
    static const TImageKindOf<TIntegerImage> kind("INT");
    return &kind;
}

TAbstractImageClass TAsciiImage::Kind()
{
    static const TImageKindOf<TAsciiImage> kind("ASCII");
    return &kind;
}

TAbstractImageClass TArcGridImage::Kind()
{
    static const TImageKindOf<TArcGridImage> kind("ARCGRID");
    return &kind;
}

// ---------------------------------------------------------------- typed cells

template <typename Cell> float TTypedImage<Cell>::BufferRead(int32_t index)
{
    CheckIndexAndRaiseOnError(index);
    return float(Buffer[size_t(index)]);
}

template <typename Cell> void TTypedImage<Cell>::BufferWrite(int32_t index, float val)
{
    const Cell cell = (index >= 0 && index < NumRecs) ? StoredCell<Cell>(val) : Cell();
    TAbstractImage::BufferWrite(index, val);
    Buffer[size_t(index)] = cell;
}

template <typename Cell> void TTypedImage<Cell>::LoadBufferValues(int32_t& count, int32_t start)
{
    const int32_t width = getHeader()->Width;
    const int32_t step = ScaleImage();
    for (int32_t i = 0; i < width; ++i)
        Buffer[size_t(count++)] = RowBuffer[size_t(start) + size_t(i) * size_t(step)];
}

template <typename Cell>
TBinaryImage<Cell>::TBinaryImage(const QString& inFileName, const TImageHeader* headerIn, trm::TDataType type,
                                 Cell initial)
    : TTypedImage<Cell>(inFileName, headerIn)
{
    this->getHeader()->DataType = type;
    this->getHeader()->FileType = trm::Binary;
    trv::ReserveLargeBlock(this->Buffer, size_t(this->NumRecs));
    this->Buffer.assign(size_t(this->NumRecs), initial);
}

template <typename Cell>
TBinaryImage<Cell>::TBinaryImage(const QString& inFileName, const TImageHeader* headerIn, trm::TDataType type,
                                 TUnwrittenCells)
    : TTypedImage<Cell>(inFileName, headerIn)
{
    this->getHeader()->DataType = type;
    this->getHeader()->FileType = trm::Binary;
    this->Buffer.resize(size_t(this->NumRecs));
}

template <typename Cell> void TBinaryImage<Cell>::LoadData()
{
    // The file must hold exactly the promised cells before anything is
    // allocated for them.
    this->CheckCellFile(int32_t(sizeof(Cell)));
    trv::ReserveLargeBlock(this->Buffer, size_t(this->NumRecs));
    this->Buffer.assign(size_t(this->NumRecs), Cell());
    this->RowBuffer.assign(size_t(this->FileHeader()->Width), Cell());
    this->ReadFile(int32_t(sizeof(Cell)), this->Buffer.data(), this->RowBuffer.data());
}

template class TTypedImage<float>;
template class TTypedImage<uint8_t>;
template class TTypedImage<int16_t>;
template class TBinaryImage<float>;
template class TBinaryImage<uint8_t>;
template class TBinaryImage<int16_t>;

TRealImage::TRealImage(const QString& inFileName, const TImageHeader* headerIn)
    : TBinaryImage<float>(inFileName, headerIn, trm::TReal, -9990.0f)
{}

TRealImage::TRealImage(const QString& inFileName, const TImageHeader* headerIn, TUnwrittenCells)
    : TBinaryImage<float>(inFileName, headerIn, trm::TReal, TUnwrittenCells{})
{}

TByteImage::TByteImage(const QString& inFileName, const TImageHeader* headerIn)
    : TBinaryImage<uint8_t>(inFileName, headerIn, trm::TByte, 0)
{}

TIntegerImage::TIntegerImage(const QString& inFileName, const TImageHeader* headerIn)
    : TBinaryImage<int16_t>(inFileName, headerIn, trm::TInteger, 0)
{}

std::unique_ptr<TRealImage> TRealImage::Open(const QString& inFileName, bool aScaleBuff)
{
    return OpenBinary<TRealImage>(inFileName, aScaleBuff);
}

std::unique_ptr<TByteImage> TByteImage::Open(const QString& inFileName, bool aScaleBuff)
{
    return OpenBinary<TByteImage>(inFileName, aScaleBuff);
}

std::unique_ptr<TIntegerImage> TIntegerImage::Open(const QString& inFileName, bool aScaleBuff)
{
    return OpenBinary<TIntegerImage>(inFileName, aScaleBuff);
}

// ---------------------------------------------------------------- text cells

namespace {

// A cursor over the bytes of a text grid, reading blank-separated numbers
// with "." as the decimal separator.
class TTextGridCursor
{
public:
    explicit TTextGridCursor(QByteArray data) : FData(std::move(data))
    {
        if (FData.startsWith("\xEF\xBB\xBF"))
            FPos = 3;
    }

    bool AtEnd() const { return FPos >= FData.size(); }
    int Line() const { return FLine; }

    // The next line without its line end.
    QByteArray ReadLine()
    {
        const qsizetype start = FPos;
        while (FPos < FData.size() && FData[FPos] != '\n' && FData[FPos] != '\r')
            ++FPos;
        const QByteArray line = FData.mid(start, FPos - start);
        SkipLineEnd();
        return line;
    }

    // Skips what is left of the current line.
    void SkipRestOfLine() { ReadLine(); }

    // The next blank-separated word, across line ends; empty at the end.
    QByteArray NextWord()
    {
        while (FPos < FData.size() && IsSpace(FData[FPos])) {
            if (FData[FPos] == '\n' || FData[FPos] == '\r')
                SkipLineEnd();
            else
                ++FPos;
        }
        const qsizetype start = FPos;
        while (FPos < FData.size() && !IsSpace(FData[FPos]))
            ++FPos;
        return FData.mid(start, FPos - start);
    }

    // The next number; raises a conversion error when there is none.
    float NextNumber()
    {
        const QByteArray word = NextWord();
        if (word.isEmpty())
            throw trv::EInOutError("Read beyond end of file");
        float value = 0;
        if (!TryDotTextToFloat(QString::fromLatin1(word), value))
            throw trv::EConvertError(
                QString("'%1' is not a valid floating point value").arg(QString::fromUtf8(word.left(40))));
        return value;
    }

private:
    static bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f'; }

    void SkipLineEnd()
    {
        if (FPos < FData.size() && FData[FPos] == '\r')
            ++FPos;
        if (FPos < FData.size() && FData[FPos] == '\n')
            ++FPos;
        ++FLine;
    }

    QByteArray FData;
    qsizetype FPos = 0;
    int FLine = 1;
};

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImageFileError(fileName + " does not exist.");
    return file.readAll();
}

// A text grid holds at least one character and one separator per cell
// (the last one may lack its separator).
void CheckTextCells(int64_t cells, qint64 fileSize, const QString& fileName)
{
    if (cells > (fileSize + 1) / 2)
        throw EImageFileError(
            QString("%1 is too short for the %2 cells its header promises").arg(fileName).arg(cells));
}

} // namespace

TAsciiImage::TAsciiImage(const QString& inFileName, const TImageHeader* headerIn)
    : TTypedImage<float>(inFileName, headerIn)
{
    getHeader()->DataType = trm::TReal;
    getHeader()->FileType = trm::Ascii;
    Buffer.assign(size_t(NumRecs), 0.0f);
}

TAsciiImage::~TAsciiImage()
{
    SaveCellsOnDestroy();
}

QByteArray TAsciiImage::CellFileBytes()
{
    // "." whatever the number format, so the file reads back as written.
    QByteArray text;
    for (float v : Buffer) {
        text += DotGeneralText(v, 15).toLatin1();
        text += "\r\n";
    }
    return text;
}

std::unique_ptr<TAsciiImage> TAsciiImage::Open(const QString& inFileName, bool /*aScaleBuff*/)
{
    auto image = std::make_unique<TAsciiImage>();
    image->OpenScaled(inFileName, false);
    image->ReadValues();
    return image;
}

void TAsciiImage::ReadValues()
{
    const QString name = FileName();
    const QByteArray data = ReadWholeFile(name);
    CheckTextCells(NumRecs, data.size(), name);
    Buffer.assign(size_t(NumRecs), 0.0f);
    TTextGridCursor cursor(data);
    for (int32_t i = 0; i < NumRecs; ++i) {
        // The first number of each line; the rest of the line is ignored.
        try {
            Buffer[size_t(i)] = cursor.NextNumber();
        } catch (const trv::Exception& e) {
            throw trv::EInOutError(QString("%1, line %2: %3").arg(name).arg(cursor.Line()).arg(e.Message()));
        }
        cursor.SkipRestOfLine();
    }
    BufferPointer = 0;
}

TArcGridImage::TArcGridImage() : TAsciiImage()
{
    FNeverSave = true;
}

TArcGridImage::TArcGridImage(const QString& inFileName, const TImageHeader* headerIn)
    : TAsciiImage(inFileName, headerIn)
{
    FNeverSave = true;
}

std::unique_ptr<TArcGridImage> TArcGridImage::Open(const QString& inFileName, bool /*aScaleBuff*/)
{
    auto image = std::make_unique<TArcGridImage>();
    image->ReadGrid(inFileName);
    return image;
}

void TArcGridImage::ReadGrid(const QString& inFileName)
{
    if (!QFileInfo::exists(inFileName))
        throw EImageFileError(inFileName + " does not exist.");
    const QByteArray data = ReadWholeFile(inFileName);
    TTextGridCursor cursor(data);
    TImageHeader& h = *FileHeader();
    auto headerValue = [&cursor]() {
        const QString line = QString::fromUtf8(cursor.ReadLine());
        const int blank = int(line.indexOf(' '));
        return trv::Trim(line.mid(std::max(blank, 0), 65));
    };
    auto count = [&headerValue, &inFileName](const char* what) {
        const QString text = headerValue();
        int value = 0;
        if (!trv::TryStrToInt(text, value) || value <= 0)
            throw EImageFileError(
                QString("Invalid ArcGrid header in %1: the %2 \"%3\" is not a positive whole number")
                    .arg(inFileName, what, text.left(40)));
        return value;
    };
    auto real = [&headerValue]() {
        float value = 0;
        return TryDotTextToFloat(headerValue(), value) ? value : -999.0f;
    };
    h.Width = count("column count");
    h.Height = count("row count");
    h.Minx = real();
    h.Miny = real();
    const float cellSize = real();
    h.ResolutionX = h.ResolutionY = cellSize;
    h.FlagValue = real();
    h.FlagDef = "no data";
    h.Maxx = float(h.Width) * cellSize + h.Minx;
    h.Maxy = float(h.Height) * cellSize + h.Miny;
    h.SetRefSystem("plane");
    h.RefUnits = "unknown";
    h.DataType = trm::TReal;
    h.FileType = trm::Ascii;

    FirstWrite = false;
    NumRecs = CellCount(h.Width, h.Height);
    CheckTextCells(NumRecs, data.size(), inFileName);
    Buffer.assign(size_t(NumRecs), 0.0f);
    bool first = true;
    for (int32_t r = 1; r <= h.Height; ++r) {
        for (int32_t c = 1; c <= h.Width; ++c) {
            float value = 0;
            try {
                value = cursor.NextNumber();
            } catch (const trv::Exception& e) {
                throw trv::Exception(QString("Error reading ArcGrid data at %1,%2\rMessage: %3")
                                         .arg(c)
                                         .arg(r)
                                         .arg(e.Message()));
            }
            Buffer[size_t(r - 1) * size_t(h.Width) + size_t(c - 1)] = value;
            if (value > h.FlagValue) {
                h.MinValue = first ? value : std::min(h.MinValue, value);
                h.MaxValue = first ? value : std::max(h.MaxValue, value);
                first = false;
            }
        }
        cursor.SkipRestOfLine();
    }
    BufferPointer = 0;
}

// ---------------------------------------------------------------- opener

namespace {

// Refreshes the documented value range from the cells, unless the file
// is a hillshade or was written in the last five minutes.
void RefreshRange(TAbstractImage& image, const QString& fileName, float flagBound)
{
    if (trv::UpperCase(fileName).contains("HILLSHADE"))
        return;
    const QFileInfo info(image.FileName().isEmpty() ? fileName : image.FileName());
    if (info.lastModified().secsTo(QDateTime::currentDateTime()) <= 5 * 60 || image.NumRecs == 0)
        return;
    const float lower = float(double(std::max(flagBound, -9990.0f)) + 0.000001);
    const trm::TRange range = image.GetRangeBetween(lower, std::numeric_limits<float>::max(), true);
    image.Header()->SetRange(range);
    if (image.Zoomed() || image.ScaleImage() > 1)
        image.FileHeader()->SetRange(range);
}

} // namespace

std::unique_ptr<TAbstractImage> TGenericImage::Open(const QString& inFileName, bool aScaleBuff)
{
    const auto header = TImageHeader::Open(inFileName);
    std::unique_ptr<TAbstractImage> image;
    if (header->FileType == trm::Binary)
        image = TImageFactory::GetImageClass(header->DataType)->Open(inFileName, aScaleBuff);
    else
        image = TAsciiImage::Open(inFileName, false);
    const TImageHeader& h = *image->Header();
    RefreshRange(*image, inFileName, h.Flag ? h.FlagValue : -9990.0f);
    return image;
}

std::unique_ptr<TAbstractImage> TGenericImage::OpenZoomed(const QString& inFileName, float aminx, float amaxx,
                                                          float aminy, float amaxy)
{
    const auto header = TImageHeader::Open(inFileName);
    std::unique_ptr<TAbstractImage> image;
    if (header->FileType == trm::Binary)
        image = TImageFactory::GetImageClass(header->DataType)
                    ->OpenZoomed(inFileName, aminx, amaxx, aminy, amaxy);
    else
        image = TAsciiImage::Open(inFileName, false);
    RefreshRange(*image, inFileName, image->Header()->FlagValue);
    return image;
}

// ---------------------------------------------------------------- factory

TAbstractImageClass TImageFactory::GetImageClass(trm::TDataType DataType)
{
    switch (DataType) {
    case trm::TReal:
        return TRealImage::Kind();
    case trm::TInteger:
        return TIntegerImage::Kind();
    case trm::TByte:
        return TByteImage::Kind();
    }
    throw trv::Exception("Unknown Image Class");
}

TAbstractImageClass TImageFactory::GetImageClass(const QString& DataType)
{
    for (TAbstractImageClass kind : {TByteImage::Kind(), TRealImage::Kind(), TIntegerImage::Kind(),
                                     TAsciiImage::Kind(), TArcGridImage::Kind()})
        if (trv::SameText(DataType, kind->TypeID()))
            return kind;
    return nullptr;
}

TAbstractImageClass TImageFactory::GetImageClassFromHeader(const QString& FileName)
{
    return GetImageClass(TImageHeader::Open(FileName)->DataType);
}

std::unique_ptr<TAbstractImage> TImageFactory::Copy(const TAbstractImage& Source)
{
    for (TAbstractImageClass kind : {TArcGridImage::Kind(), TAsciiImage::Kind(), TRealImage::Kind(),
                                     TByteImage::Kind(), TIntegerImage::Kind()})
        if (Source.ClassType() == kind)
            return kind->Copy(Source);
    throw trv::EInvalidOperation("Unable to copy image, unsupported image type");
}

} // namespace idl
