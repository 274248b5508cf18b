/*
 * Opens a classic netCDF file, reads its whole structure into item objects, and serves lookups and
 * typed reads from them. Open checks the header before the library sees the file, then ScanHeader
 * fills the lists of dimensions, attributes and variables. Reads look the variable up in those
 * lists, check the hyperslab against its dimensions and only then call the library, whose failures
 * become ENetCDFError. The reader owns the items, so the pointers it hands out last until Close,
 * which Open also calls first.
 */
#include "trvNetCDFReader.h"

#include "trvFormat.h"
#include "trvNetCDFHeader.h"

#include <QFile>
#include <QStringList>

#include <netcdf.h>

#include <algorithm>
#include <limits>

namespace trvnc {

using trv::EArgumentException;
using trv::EArgumentNilException;
using trv::EArgumentOutOfRangeException;
using trv::EInvalidOperation;
using trv::Format;

// ---------------------------------------------------------------- items

bool TNCDimmItem::NameMatches(const QList<QByteArray>& Names) const
{
    // Compares by trv::SameText, unlike the lookups of variables and attributes, which want
    // identical bytes. An empty list matches nothing.
    const QString own = QString::fromLatin1(Name);
    return std::any_of(Names.begin(), Names.end(),
                       [&](const QByteArray& n) { return trv::SameText(own, QString::fromLatin1(n)); });
}

bool TNCVarItem::HasAttrib(const QByteArray& Name) const
{
    return GetAttrib(Name) != nullptr;
}

// Name and type must match on the same attribute; AttribType is the library's type code as stored
// by ScanHeader.
bool TNCVarItem::HasAttrib(const QByteArray& Name, int32_t AttribType) const
{
    return std::any_of(Attribs.begin(), Attribs.end(), [&](const std::unique_ptr<TNCAttrib>& a) {
        return a->Name == Name && a->AttribType == AttribType;
    });
}

// The attribute stays owned by this item, so the pointer must not be deleted or kept longer than
// the item. An unknown name gives nullptr.
TNCAttrib* TNCVarItem::GetAttrib(const QByteArray& Name) const
{
    for (const auto& a : Attribs)
        if (a->Name == Name)
            return a.get();
    return nullptr;
}

// Elements added by the resize are zero, which GetDefaultHyperSlab relies on for its starts;
// elements already there keep their values.
void TNCHyperSlab::SetNum(size_t N)
{
    Start.resize(N);
    Count.resize(N);
}

// Pairs one start with one count per dimension. Empty arrays are refused, so the slab of a
// variable without dimensions comes from GetDefaultHyperSlab instead.
TNCHyperSlab TNCHyperSlab::Create(const std::vector<size_t>& Start, const std::vector<size_t>& Count)
{
    if (Start.empty())
        throw EArgumentException(QStringLiteral("Start must not be 0"));
    if (Start.size() != Count.size())
        throw EArgumentException(QStringLiteral("Start and Count must be the same length"));
    TNCHyperSlab slab;
    slab.Start = Start;
    slab.Count = Count;
    return slab;
}

// ---------------------------------------------------------------- reader

TNetCDFReader::TNetCDFReader(const QString& FileName)
{
    // If Open throws, the destructor does not run, because the object was never completed. Open
    // therefore closes the library's handle itself on its failure paths.
    Open(FileName);
}

TNetCDFReader::~TNetCDFReader()
{
    Close();
}

// Names the file through FFileName, so Open sets that before ScanHeader makes its first checked
// call.
void TNetCDFReader::Check(int Status, const char* Call, const QByteArray& What) const
{
    if (Status != NC_NOERR)
        throw ENetCDFError(Status, Format("%s of %s in %s", Call, What, FFileName));
}

// The library trusts a file's header; only classic files whose header holds
// together are handed to it. The other netCDF forms would be refused after
// opening anyway, and a file that cannot be read here is left to the library
// to report.
static void CheckNetCDFFileBeforeOpening(const QString& FileName)
{
    QFile file(FileName);
    // Returning without an error here lets nc_open meet the same file and give its own status for
    // it.
    if (!file.open(QIODevice::ReadOnly))
        return;
    switch (NCFileKindOf(file)) {
    case nckClassic:
        CheckNCClassicHeader(file, FileName);
        return;
    case nckOtherNetCDF:
        throw trv::Exception(QStringLiteral("Only NetCDF Classic is currently supported"));
    case nckNotNetCDF:
        // Uses the library's own status for an unknown format, so callers meet the same exception
        // type as for a failure of nc_open.
        throw ENetCDFError(NC_ENOTNC, Format("nc_open of %s", FileName));
    }
}

void TNetCDFReader::Open(const QString& FileName)
{
    // The previous file is closed before the new one is looked at, so a failed Open leaves the
    // reader closed and not on the old file.
    Close();
    CheckNetCDFFileBeforeOpening(FileName);
    int handle = -1;
    // The encoded name is a temporary that lives until the call returns, long enough for nc_open
    // to use its characters.
    const int status = nc_open(QFile::encodeName(FileName).constData(), NC_NOWRITE, &handle);
    if (status != NC_NOERR)
        throw ENetCDFError(status, Format("nc_open of %s", FileName));
    // Set before the scan: ScanHeader needs the handle, and Close does nothing unless FIsOpen is
    // true.
    FHandle = handle;
    FIsOpen = true;
    FFileName = FileName;
    try {
        // A failure halfway leaves some items in the lists; Close drops them along with the handle
        // before the exception goes on.
        ScanHeader();
    } catch (...) {
        Close();
        throw;
    }
    // Can only be tested now, since ScanHeader is what fills FFileFormat.
    if (FFileFormat != NCFormatClassic) {
        Close();
        throw trv::Exception(QStringLiteral("Only NetCDF Classic is currently supported"));
    }
}

// May be called repeatedly. It destroys the items, so pointers from GetVarItem, GetDimmItem or
// GetAttrib dangle afterwards. The counts, the format and the file name keep their last values.
void TNetCDFReader::Close()
{
    if (!FIsOpen)
        return;
    FVarItems.clear();
    FDimmItems.clear();
    FGlobalAttribs.clear();
    nc_close(FHandle);
    FHandle = -1;
    FIsOpen = false;
}

// Appends to the item lists without clearing them, so it relies on the Close at the start of Open.
void TNetCDFReader::ScanHeader()
{
    // Builds one attribute of a variable, or of the file when varID is NC_GLOBAL. The name is
    // fetched first because nc_inq_att finds an attribute by name and not by number.
    const auto scanAttrib = [this](int varID, int number) {
        char name[NC_MAX_NAME + 1] = {};
        Check(nc_inq_attname(FHandle, varID, number, name), "nc_inq_attname",
              QByteArray("attribute ") + QByteArray::number(number));
        nc_type type = 0;
        size_t len = 0;
        Check(nc_inq_att(FHandle, varID, name, &type, &len), "nc_inq_att", QByteArray("attribute ") + name);
        auto a = std::make_unique<TNCAttrib>();
        a->AttribID = number;
        a->Name = QByteArray(name);
        a->AttribType = type;
        a->Len = len;
        return a;
    };
    int format = 0;
    Check(nc_inq_format(FHandle, &format), "nc_inq_format", "the file");
    FFileFormat = format;
    int ndims = 0, nvars = 0, ngatts = 0, unlimited = -1;
    // The library sets unlimited to -1 when the file has no unlimited dimension.
    Check(nc_inq(FHandle, &ndims, &nvars, &ngatts, &unlimited), "nc_inq", "the file");
    FNumDimms = ndims;
    FNumVars = nvars;
    FNumGlobalAttribs = ngatts;
    FUnlimitedDimID = unlimited;

    // Dimension ids in a classic file run from 0 to ndims - 1, so the loop counter serves as the
    // id.
    for (int id = 0; id < ndims; ++id) {
        char name[NC_MAX_NAME + 1] = {};
        size_t len = 0;
        Check(nc_inq_dim(FHandle, id, name, &len), "nc_inq_dim",
              QByteArray("dimension ") + QByteArray::number(id));
        auto d = std::make_unique<TNCDimmItem>();
        d->DimmID = id;
        d->Name = QByteArray(name);
        // For the unlimited dimension this is the current number of records, not the 0 stored in
        // the header.
        d->Len = len;
        FDimmItems.push_back(std::move(d));
    }

    for (int n = 0; n < ngatts; ++n)
        FGlobalAttribs.push_back(scanAttrib(NC_GLOBAL, n));

    // Without the lower bound a negative count would turn into an enormous size.
    std::vector<int> ids(size_t(std::max(nvars, 0)));
    int listed = 0;
    Check(nc_inq_varids(FHandle, &listed, ids.data()), "nc_inq_varids", "the file");
    // Keeps only the ids the library reported writing, so no unfilled entry is taken for variable
    // 0.
    ids.resize(size_t(std::clamp(listed, 0, nvars)));
    for (int id : ids) {
        char name[NC_MAX_NAME + 1] = {};
        nc_type type = 0;
        int vdims = 0, natts = 0;
        const QByteArray what = QByteArray("variable ") + QByteArray::number(id);
        // The dimension ids are left out of this call by the nullptr: the rank it returns is
        // needed to size the array for the next one.
        Check(nc_inq_var(FHandle, id, name, &type, &vdims, nullptr, &natts), "nc_inq_var", what);
        std::vector<int> dimids(size_t(std::max(vdims, 0)));
        Check(nc_inq_vardimid(FHandle, id, dimids.data()), "nc_inq_vardimid", what);
        auto v = std::make_unique<TNCVarItem>();
        v->VarID = id;
        v->Name = QByteArray(name);
        v->VarType = type;
        v->DimmIDs.assign(dimids.begin(), dimids.end());
        for (int n = 0; n < natts; ++n)
            v->Attribs.push_back(scanAttrib(id, n));
        // Each item has its own allocation, so pointers to it hold while the vector grows.
        FVarItems.push_back(std::move(v));
    }
}

// ---------------------------------------------------------------- lookups

TNCVarItem* TNetCDFReader::GetVarItem(int32_t VarID) const
{
    // An unknown id gives nullptr; VarForRead is the variant that raises instead.
    for (const auto& v : FVarItems)
        if (v->VarID == VarID)
            return v.get();
    return nullptr;
}

// Matches the exact bytes, so upper and lower case differ.
TNCVarItem* TNetCDFReader::GetVarItem(const QByteArray& Name) const
{
    for (const auto& v : FVarItems)
        if (v->Name == Name)
            return v.get();
    return nullptr;
}

bool TNetCDFReader::HasVarItem(const QByteArray& Name) const
{
    return GetVarItem(Name) != nullptr;
}

TNCDimmItem* TNetCDFReader::GetDimmItem(int32_t DimmID) const
{
    for (const auto& d : FDimmItems)
        if (d->DimmID == DimmID)
            return d.get();
    return nullptr;
}

// Keeps the order of DimmIDs and leaves a nullptr for an id without an item, so that positions in
// both lists agree. Callers have to test the entries.
std::vector<TNCDimmItem*> TNetCDFReader::GetDimmItems(const TNCVarItem* VarItem) const
{
    if (!VarItem)
        throw EArgumentNilException(QStringLiteral("VarItem"));
    std::vector<TNCDimmItem*> dims;
    dims.reserve(VarItem->DimmIDs.size());
    for (int32_t id : VarItem->DimmIDs)
        dims.push_back(GetDimmItem(id));
    return dims;
}

// Selects the whole variable: dimensions of 12, 50 and 100 give starts (0, 0, 0) and counts (12,
// 50, 100). A record variable in a file without records gets a count of 0, and a variable without
// dimensions gets empty arrays.
TNCHyperSlab TNetCDFReader::GetDefaultHyperSlab(const TNCVarItem* VarItem) const
{
    const std::vector<TNCDimmItem*> dims = GetDimmItems(VarItem);
    TNCHyperSlab slab;
    slab.SetNum(dims.size());
    for (size_t i = 0; i < dims.size(); ++i) {
        if (!dims[i])
            throw EInvalidOperation(Format("Variable \"%s\" names dimension %d, which the file does not have",
                                           VarItem->Name, VarItem->DimmIDs[i]));
        slab.Count[i] = dims[i]->Len;
    }
    return slab;
}

const TNCVarItem& TNetCDFReader::VarForRead(int32_t VarID) const
{
    const TNCVarItem* var = GetVarItem(VarID);
    if (!var)
        throw EArgumentOutOfRangeException(Format("No variable has the id %d", VarID));
    return *var;
}

// Returns the number of values selected, the product of the counts: (1, 50, 100) gives 5000, and
// no dimensions give 1. The reads into a caller's buffer drop the result but still call it for its
// checks.
size_t TNetCDFReader::SlabSize(const TNCVarItem& Var, const TNCHyperSlab& Hyperslab) const
{
    // netCDF reads one start and one count per dimension of the variable:
    // shorter arrays would be read past their end.
    if (Hyperslab.Start.size() != Var.DimmIDs.size() || Hyperslab.Count.size() != Var.DimmIDs.size())
        throw EArgumentException(Format(
            "The hyperslab has %d starts and %d counts, but variable \"%s\" has %d "
            "dimensions",
            int(Hyperslab.Start.size()), int(Hyperslab.Count.size()), Var.Name, int(Var.DimmIDs.size())));
    // A count beyond its dimension fails in the library all the same; failing
    // here first keeps the array forms from asking for a buffer of that size.
    // The header check holds every variable's values to the file's bytes, so
    // within its dimensions no read asks for more than the file could hold.
    for (size_t i = 0; i < Hyperslab.Count.size(); ++i) {
        // Only the count is compared. A start that pushes the selection beyond the dimension is
        // left to the library, whose status the read then raises.
        const TNCDimmItem* dim = GetDimmItem(Var.DimmIDs[i]);
        if (dim && Hyperslab.Count[i] > dim->Len)
            throw ENetCDFError(NC_EEDGE, Format("reading variable %s in %s", Var.Name, FFileName));
    }
    size_t n = 1;
    for (size_t c : Hyperslab.Count) {
        // Dividing the limit tests the product before it is formed, and sizeof(double) makes room
        // for the largest element read here. Testing c first avoids a division by zero; a zero
        // count simply makes the result 0.
        if (c != 0 && n > std::numeric_limits<size_t>::max() / sizeof(double) / c)
            throw EArgumentException(
                Format("The hyperslab of variable \"%s\" selects too many values", Var.Name));
        n *= c;
    }
    return n;
}

// ---------------------------------------------------------------- attributes

QByteArray TNetCDFReader::ReadAttribString(int32_t VarID, const TNCAttrib* Attrib)
{
    if (!Attrib)
        throw EArgumentNilException(QStringLiteral("Attrib"));
    if (Attrib->AttribType != NCChar)
        throw EArgumentException(QStringLiteral("Type not NC_CHAR"));
    // nc_get_att_text writes exactly Len characters and adds no closing zero, so the buffer needs
    // no spare byte.
    QByteArray text(qsizetype(Attrib->Len), '\0');
    Check(nc_get_att_text(FHandle, VarID, Attrib->Name.constData(), text.data()), "nc_get_att_text",
          "attribute " + Attrib->Name);
    // Some writers store closing zeros as part of the text: "m/s" followed by two zeros has a Len
    // of 5 and comes back as "m/s".
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

TSingleArray TNetCDFReader::ReadAttribFloat(int32_t VarID, const TNCAttrib* Attrib)
{
    if (!Attrib)
        throw EArgumentNilException(QStringLiteral("Attrib"));
    // The library would convert other numeric types; this test restricts the method to attributes
    // stored as floats.
    if (Attrib->AttribType != NCFloat)
        throw EArgumentException(QStringLiteral("Type not NC_FLOAT"));
    TSingleArray values(Attrib->Len);
    Check(nc_get_att_float(FHandle, VarID, Attrib->Name.constData(), values.data()), "nc_get_att_float",
          "attribute " + Attrib->Name);
    return values;
}

// ---------------------------------------------------------------- typed reads

void TNetCDFReader::ReadFloat(int32_t VarID, const TNCHyperSlab& Hyperslab, float* Dest)
{
    const TNCVarItem& var = VarForRead(VarID);
    if (var.VarType != NCFloat)
        throw EArgumentException(QStringLiteral("Invalid data type"));
    // Called for its checks alone, before the library reads the start and count arrays.
    SlabSize(var, Hyperslab);
    Check(nc_get_vara_float(FHandle, VarID, Hyperslab.Start.data(), Hyperslab.Count.data(), Dest),
          "nc_get_vara_float", "variable " + var.Name);
}

TSingleArray TNetCDFReader::ReadFloat(int32_t VarID, const TNCHyperSlab& Hyperslab)
{
    const TNCVarItem& var = VarForRead(VarID);
    if (var.VarType != NCFloat)
        throw EArgumentException(QStringLiteral("Invalid data type"));
    // A zero count gives an empty array here, where ReadAsDouble raises an exception.
    TSingleArray values(SlabSize(var, Hyperslab));
    Check(nc_get_vara_float(FHandle, VarID, Hyperslab.Start.data(), Hyperslab.Count.data(), values.data()),
          "nc_get_vara_float", "variable " + var.Name);
    return values;
}

// Takes a variable of any numeric type and leaves the conversion to the library, which reports a
// value that does not fit an int as a range error. Dest must hold the product of the counts.
void TNetCDFReader::ReadInt(int32_t VarID, const TNCHyperSlab& Hyperslab, int32_t* Dest)
{
    const TNCVarItem& var = VarForRead(VarID);
    SlabSize(var, Hyperslab);
    Check(nc_get_vara_int(FHandle, VarID, Hyperslab.Start.data(), Hyperslab.Count.data(), Dest),
          "nc_get_vara_int", "variable " + var.Name);
}

// Has no type test either, so numeric types outside the three that ReadAsDouble accepts can be
// read as well.
void TNetCDFReader::ReadDouble(int32_t VarID, const TNCHyperSlab& Hyperslab, double* Dest)
{
    const TNCVarItem& var = VarForRead(VarID);
    SlabSize(var, Hyperslab);
    Check(nc_get_vara_double(FHandle, VarID, Hyperslab.Start.data(), Hyperslab.Count.data(), Dest),
          "nc_get_vara_double", "variable " + var.Name);
}

TDoubleArray TNetCDFReader::ReadDouble(int32_t VarID, const TNCHyperSlab& Hyperslab)
{
    const TNCVarItem& var = VarForRead(VarID);
    TDoubleArray values(SlabSize(var, Hyperslab));
    Check(nc_get_vara_double(FHandle, VarID, Hyperslab.Start.data(), Hyperslab.Count.data(), values.data()),
          "nc_get_vara_double", "variable " + var.Name);
    return values;
}

// ---------------------------------------------------------------- conversion reads

void TNetCDFReader::CheckConvertible(const TNCVarItem* VarItem) const
{
    // The overloads taking an id or a name pass on the result of GetVarItem, so an unknown
    // variable ends here as a nil argument.
    if (!VarItem)
        throw EArgumentNilException(QStringLiteral("VarItem"));
    if (VarItem->VarType != NCInt && VarItem->VarType != NCFloat && VarItem->VarType != NCDouble)
        throw EArgumentException(QStringLiteral("Can only read INT, FLOAT or DOUBLE data"));
}

TDoubleArray TNetCDFReader::ReadAsDouble(int32_t VarID, const TNCHyperSlab& Hyperslab)
{
    return ReadAsDouble(GetVarItem(VarID), Hyperslab);
}

TDoubleArray TNetCDFReader::ReadAsDouble(const QByteArray& VarName, const TNCHyperSlab& Hyperslab)
{
    return ReadAsDouble(GetVarItem(VarName), Hyperslab);
}

// The other ReadAsDouble forms end here. VarItem must come from this reader, since its id is used
// with this reader's handle.
TDoubleArray TNetCDFReader::ReadAsDouble(const TNCVarItem* VarItem, const TNCHyperSlab& Hyperslab)
{
    CheckConvertible(VarItem);
    const size_t n = SlabSize(*VarItem, Hyperslab);
    // Reached when any count is 0, for instance for a record variable in a file that has no
    // records yet.
    if (n == 0)
        throw EInvalidOperation(QStringLiteral("Invalid Buffer Size Calculated"));
    // Integers and floats widen to doubles without loss, so the library's own
    // conversion gives the same values as reading them and widening here.
    TDoubleArray values(n);
    Check(nc_get_vara_double(FHandle, VarItem->VarID, Hyperslab.Start.data(), Hyperslab.Count.data(),
                             values.data()),
          "nc_get_vara_double", "variable " + VarItem->Name);
    return values;
}

TDoubleArray TNetCDFReader::ReadAsDouble1D(int32_t VarID)
{
    return ReadAsDouble1D(GetVarItem(VarID));
}

TDoubleArray TNetCDFReader::ReadAsDouble1D(const QByteArray& VarName)
{
    return ReadAsDouble1D(GetVarItem(VarName));
}

TDoubleArray TNetCDFReader::ReadAsDouble1D(const TNCVarItem* VarItem)
{
    CheckConvertible(VarItem);
    // Stands after CheckConvertible, which has already ruled out a null VarItem.
    if (VarItem->DimmIDs.size() != 1)
        throw EArgumentException(QStringLiteral("The specified VarItem must have only one dimmension"));
    return ReadAsDouble(VarItem, GetDefaultHyperSlab(VarItem));
}

TDoubleArray TNetCDFReader::ReadAsDoubleIndexed2D(int32_t VarID, size_t Index)
{
    return ReadAsDoubleIndexed2D(GetVarItem(VarID), Index);
}

TDoubleArray TNetCDFReader::ReadAsDoubleIndexed2D(const QByteArray& VarName, size_t Index)
{
    return ReadAsDoubleIndexed2D(GetVarItem(VarName), Index);
}

// Reads one plane of a three-dimensional variable by fixing its first dimension. For lengths (12,
// 50, 100) and Index 3 the slab is start (3, 0, 0), count (1, 50, 100): 5000 values, with the last
// dimension varying fastest.
TDoubleArray TNetCDFReader::ReadAsDoubleIndexed2D(const TNCVarItem* VarItem, size_t Index)
{
    CheckConvertible(VarItem);
    if (VarItem->DimmIDs.size() != 3)
        throw trv::Exception(Format("The specified VarItem must have three dimensions, \"%s\" has %d",
                                    VarItem->Name, int(VarItem->DimmIDs.size())));
    TNCHyperSlab slab = GetDefaultHyperSlab(VarItem);
    // An Index beyond the dimension passes SlabSize, which looks at counts only, and is reported
    // by the library.
    slab.Start[0] = Index;
    slab.Count[0] = 1;
    return ReadAsDouble(VarItem, slab);
}

// ---------------------------------------------------------------- factory, helpers

std::shared_ptr<INetCDFReader> TNetCDFReaderFactory::GetObject()
{
    // The reader comes back without a file; Open has to be called before it can read.
    return std::make_shared<TNetCDFReader>();
}

std::shared_ptr<INetCDFReader> TNetCDFReaderFactory::GetObject(const QString& FileName)
{
    // Opens the file during construction, so a failure arrives as an exception and no reader is
    // returned.
    return std::make_shared<TNetCDFReader>(FileName);
}

// The values 1, 2 and 3 give "[1, 2, 3]", and an empty array gives "[]".
QString IntArrayToStr(const TIntegerArray& Values)
{
    QStringList parts;
    for (int32_t v : Values)
        parts << QString::number(v);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString FloatArrayToStr(const TSingleArray& Values)
{
    const QChar sep = trv::FormatSettings().DecimalSeparator;
    QStringList parts;
    // Three decimals with the configured separator: if that is a comma, 1.5 becomes "1,500". The
    // items are still joined by a comma and a space.
    for (float v : Values)
        parts << Format("%.3f", double(v)).replace(QLatin1Char('.'), sep);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString GetNCDataTypeName(int32_t DataType)
{
    static const char* const names[] = {"Byte",  "Char",   "Short", "Int",   "Float",  "Double",
                                        "UByte", "UShort", "UInt",  "Int64", "UInt64", "String"};
    // The library's type codes start at 1, so 6 picks names[5], "Double". The table must keep the
    // order of the codes, and 0 or a user-defined type falls through to "Unknown".
    if (DataType >= 1 && DataType <= 12)
        return QString::fromLatin1(names[DataType - 1]);
    return QStringLiteral("Unknown");
}

} // namespace trvnc
