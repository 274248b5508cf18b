#pragma once

// A check of a netCDF file's header made before the netCDF library sees the
// file. The library trusts the header's counts, lengths and offsets: a few
// damaged bytes make it allocate gigabytes, run for minutes or crash, and
// names longer than its limit overflow the callers' name buffers. The check
// walks a classic header with every count and length held against the bytes
// the file has.
//
// A file written as a stream (the record count 0xFFFFFFFF) is refused: the
// library reads the mark as 4 294 967 295 records, and reading a record
// variable would ask for gigabytes the file does not hold. Its real number of
// records could be worked out from the file's size, but the library would
// still read the mark.

#include <QIODevice>
#include <QString>

namespace trvnc {

enum TNCFileKind
{
    // "CDF\x01": the classic format.
    nckClassic,
    // The 64-bit offset, 64-bit data, HDF5 or HDF4 forms the reader refuses.
    nckOtherNetCDF,
    // No netCDF magic number.
    nckNotNetCDF,
};

// The kind of file by its first bytes; reads from the device's position.
TNCFileKind NCFileKindOf(QIODevice& Device);

// Checks a classic file's header from the device's start against the
// device's size; raises trv::Exception naming Name and the first fault found.
void CheckNCClassicHeader(QIODevice& Device, const QString& Name);

} // namespace trvnc
