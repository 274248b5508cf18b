#pragma once

#include <QString>

#include <cstdint>

struct zip;

namespace trv {

// The index of the entry in an open zip archive, or -1 when it has none. The
// name is looked up with every "/" written as "\\" first, then with every
// "\\" written as "/", so names written either way find the entry.
int32_t ZipFileIndexOf(zip* ZipFile, const QString& FileName);

} // namespace trv
