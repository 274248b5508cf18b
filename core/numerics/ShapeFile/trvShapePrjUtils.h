#pragma once

#include <QString>

namespace trv {

// The datum named in a ".prj" file: the text between the first DATUM[" and
// the next quotation mark on the same line (at least one character). Fails
// with "Datum not found" when there is none, and with the file error when the
// file cannot be read.
QString GetDatum(const QString& FileName);

// The same search over a text already read.
QString FindDatum(const QString& Text);

} // namespace trv
