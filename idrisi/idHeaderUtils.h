#pragma once

#include <QString>

namespace idl {

// Splits a documentation line "key : value" at its first colon; both sides
// are trimmed. A line without a colon is all key.
void IdrisiHeaderProcessLine(const QString& line, QString& key, QString& value);

} // namespace idl
