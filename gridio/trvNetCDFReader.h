#pragma once

// A reader of classic-format NetCDF files: opening scans the whole header into
// lists of dimensions, variables and attributes; reads fetch hyperslabs of a
// variable as 32-bit floats, 32-bit integers or doubles.

#include "trvNetCDFLib.h"
#include "trvType.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace trvnc {

using trv::TDoubleArray;
using trv::TIntegerArray;
using trv::TSingleArray;

// The netCDF type numbers the reader tells apart.
enum : int32_t
{
    NCByte = 1,
    NCChar = 2,
    NCShort = 3,
    NCInt = 4,
    NCFloat = 5,
    NCDouble = 6,
};

// The format number of a classic file.
inline constexpr int32_t NCFormatClassic = 1;
// The variable id that addresses the global attributes.
inline constexpr int32_t NCGlobal = -1;

class TNCDimmItem
{
public:
    int32_t DimmID = 0;
    QByteArray Name;
    size_t Len = 0;
    // Whether Name equals one of Names, folding only A to Z.
    bool NameMatches(const QList<QByteArray>& Names) const;
};

class TNCAttrib
{
public:
    int32_t AttribID = 0;
    QByteArray Name;
    int32_t AttribType = 0;
    size_t Len = 0;
};

class TNCVarItem
{
public:
    int32_t VarID = 0;
    QByteArray Name;
    int32_t VarType = 0;
    // Dimension ids in the file's order, slowest first.
    std::vector<int32_t> DimmIDs;
    std::vector<std::unique_ptr<TNCAttrib>> Attribs;

    // Names compare with exact case.
    bool HasAttrib(const QByteArray& Name) const;
    bool HasAttrib(const QByteArray& Name, int32_t AttribType) const;
    TNCAttrib* GetAttrib(const QByteArray& Name) const;
};

// Start index and number of values along each dimension of a variable.
struct TNCHyperSlab
{
    std::vector<size_t> Start;
    std::vector<size_t> Count;

    size_t Num() const { return Start.size(); }
    void SetNum(size_t N);
    void SetStart(const std::vector<size_t>& Values) { Start = Values; }
    void SetCount(const std::vector<size_t>& Values) { Count = Values; }
    static TNCHyperSlab Create(const std::vector<size_t>& Start, const std::vector<size_t>& Count);
};

using TNCVarItems = std::vector<std::unique_ptr<TNCVarItem>>;
using TNCDimmItems = std::vector<std::unique_ptr<TNCDimmItem>>;
using TNCAttribs = std::vector<std::unique_ptr<TNCAttrib>>;

class INetCDFReader
{
public:
    virtual ~INetCDFReader() = default;

    virtual const TNCDimmItems& DimmItems() const = 0;
    virtual int32_t FileFormat() const = 0;
    virtual QString FileName() const = 0;
    virtual const TNCAttribs& GlobalAttribs() const = 0;
    virtual int32_t NumGlobalAttribs() const = 0;
    virtual int32_t NumVars() const = 0;
    virtual int32_t UnlimitedDimID() const = 0;
    virtual const TNCVarItems& VarItems() const = 0;
    virtual int32_t NumDimms() const = 0;

    // VarID NCGlobal addresses the global attributes.
    virtual QByteArray ReadAttribString(int32_t VarID, const TNCAttrib* Attrib) = 0;
    virtual TSingleArray ReadAttribFloat(int32_t VarID, const TNCAttrib* Attrib) = 0;

    // The pointer forms write the product of the hyperslab's counts values.
    virtual void ReadFloat(int32_t VarID, const TNCHyperSlab& Hyperslab, float* Dest) = 0;
    virtual TSingleArray ReadFloat(int32_t VarID, const TNCHyperSlab& Hyperslab) = 0;
    virtual void ReadInt(int32_t VarID, const TNCHyperSlab& Hyperslab, int32_t* Dest) = 0;
    virtual void ReadDouble(int32_t VarID, const TNCHyperSlab& Hyperslab, double* Dest) = 0;
    virtual TDoubleArray ReadDouble(int32_t VarID, const TNCHyperSlab& Hyperslab) = 0;

    virtual TDoubleArray ReadAsDouble(int32_t VarID, const TNCHyperSlab& Hyperslab) = 0;
    virtual TDoubleArray ReadAsDouble(const QByteArray& VarName, const TNCHyperSlab& Hyperslab) = 0;
    virtual TDoubleArray ReadAsDouble(const TNCVarItem* VarItem, const TNCHyperSlab& Hyperslab) = 0;

    virtual TDoubleArray ReadAsDouble1D(int32_t VarID) = 0;
    virtual TDoubleArray ReadAsDouble1D(const QByteArray& VarName) = 0;
    virtual TDoubleArray ReadAsDouble1D(const TNCVarItem* VarItem) = 0;

    virtual TDoubleArray ReadAsDoubleIndexed2D(int32_t VarID, size_t Index) = 0;
    virtual TDoubleArray ReadAsDoubleIndexed2D(const QByteArray& VarName, size_t Index) = 0;
    virtual TDoubleArray ReadAsDoubleIndexed2D(const TNCVarItem* VarItem, size_t Index) = 0;

    virtual TNCVarItem* GetVarItem(int32_t VarID) const = 0;
    virtual TNCVarItem* GetVarItem(const QByteArray& Name) const = 0;
    virtual bool HasVarItem(const QByteArray& Name) const = 0;
    virtual TNCDimmItem* GetDimmItem(int32_t DimmID) const = 0;
    virtual std::vector<TNCDimmItem*> GetDimmItems(const TNCVarItem* VarItem) const = 0;
    virtual TNCHyperSlab GetDefaultHyperSlab(const TNCVarItem* VarItem) const = 0;
};

class TNetCDFReader : public INetCDFReader
{
public:
    TNetCDFReader() = default;
    explicit TNetCDFReader(const QString& FileName);
    ~TNetCDFReader() override;
    TNetCDFReader(const TNetCDFReader&) = delete;
    TNetCDFReader& operator=(const TNetCDFReader&) = delete;

    void Open(const QString& FileName);

    const TNCDimmItems& DimmItems() const override { return FDimmItems; }
    int32_t FileFormat() const override { return FFileFormat; }
    QString FileName() const override { return FFileName; }
    const TNCAttribs& GlobalAttribs() const override { return FGlobalAttribs; }
    int32_t NumGlobalAttribs() const override { return FNumGlobalAttribs; }
    int32_t NumVars() const override { return FNumVars; }
    int32_t UnlimitedDimID() const override { return FUnlimitedDimID; }
    const TNCVarItems& VarItems() const override { return FVarItems; }
    int32_t NumDimms() const override { return FNumDimms; }

    QByteArray ReadAttribString(int32_t VarID, const TNCAttrib* Attrib) override;
    TSingleArray ReadAttribFloat(int32_t VarID, const TNCAttrib* Attrib) override;

    void ReadFloat(int32_t VarID, const TNCHyperSlab& Hyperslab, float* Dest) override;
    TSingleArray ReadFloat(int32_t VarID, const TNCHyperSlab& Hyperslab) override;
    void ReadInt(int32_t VarID, const TNCHyperSlab& Hyperslab, int32_t* Dest) override;
    void ReadDouble(int32_t VarID, const TNCHyperSlab& Hyperslab, double* Dest) override;
    TDoubleArray ReadDouble(int32_t VarID, const TNCHyperSlab& Hyperslab) override;

    TDoubleArray ReadAsDouble(int32_t VarID, const TNCHyperSlab& Hyperslab) override;
    TDoubleArray ReadAsDouble(const QByteArray& VarName, const TNCHyperSlab& Hyperslab) override;
    TDoubleArray ReadAsDouble(const TNCVarItem* VarItem, const TNCHyperSlab& Hyperslab) override;

    TDoubleArray ReadAsDouble1D(int32_t VarID) override;
    TDoubleArray ReadAsDouble1D(const QByteArray& VarName) override;
    TDoubleArray ReadAsDouble1D(const TNCVarItem* VarItem) override;

    TDoubleArray ReadAsDoubleIndexed2D(int32_t VarID, size_t Index) override;
    TDoubleArray ReadAsDoubleIndexed2D(const QByteArray& VarName, size_t Index) override;
    TDoubleArray ReadAsDoubleIndexed2D(const TNCVarItem* VarItem, size_t Index) override;

    TNCVarItem* GetVarItem(int32_t VarID) const override;
    TNCVarItem* GetVarItem(const QByteArray& Name) const override;
    bool HasVarItem(const QByteArray& Name) const override;
    TNCDimmItem* GetDimmItem(int32_t DimmID) const override;
    std::vector<TNCDimmItem*> GetDimmItems(const TNCVarItem* VarItem) const override;
    TNCHyperSlab GetDefaultHyperSlab(const TNCVarItem* VarItem) const override;

private:
    void Close();
    void ScanHeader();
    void Check(int Status, const char* Call, const QByteArray& What) const;
    // The variable of a read by id; an id that names none fails.
    const TNCVarItem& VarForRead(int32_t VarID) const;
    // The number of values the hyperslab selects of the variable, after
    // checking that it has one entry per dimension and no count beyond its
    // dimension's length.
    size_t SlabSize(const TNCVarItem& Var, const TNCHyperSlab& Hyperslab) const;
    void CheckConvertible(const TNCVarItem* VarItem) const;

    int FHandle = -1;
    bool FIsOpen = false;
    int32_t FNumDimms = 0;
    int32_t FNumVars = 0;
    int32_t FNumGlobalAttribs = 0;
    int32_t FUnlimitedDimID = -1;
    int32_t FFileFormat = 0;
    QString FFileName;
    TNCVarItems FVarItems;
    TNCDimmItems FDimmItems;
    TNCAttribs FGlobalAttribs;
};

class TNetCDFReaderFactory
{
public:
    // A reader with no file open.
    static std::shared_ptr<INetCDFReader> GetObject();
    // A reader with the file open; fails as opening fails.
    static std::shared_ptr<INetCDFReader> GetObject(const QString& FileName);
};

// "[1, 2, 3]"
QString IntArrayToStr(const TIntegerArray& Values);
// "[1.000, 2.500]", in the process number format.
QString FloatArrayToStr(const TSingleArray& Values);
// "Byte", "Char", ... "String"; "Unknown" for other numbers.
QString GetNCDataTypeName(int32_t DataType);

} // namespace trvnc
