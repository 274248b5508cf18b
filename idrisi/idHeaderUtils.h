#pragma once

#include <QString>

namespace idl {

// Splits a documentation line "key : value" at its first colon; both sides
// are trimmed. A line without a colon is all key.
void IdrisiHeaderProcessLine(const QString& line, QString& key, QString& value);

// The companion of a file: the same name with the extension `ext` (".doc",
// ".img", ".dvc"), matched without regard to case. When no such file exists
// the name with `ext` as given is returned.
QString FindCompanionFile(const QString& fileName, const QString& ext);

} // namespace idl
