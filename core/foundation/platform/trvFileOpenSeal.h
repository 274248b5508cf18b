#pragma once

// A thread that hands text from outside to a library which may open the files
// the text names (a ".prj" read by the projection library) can be sealed:
// from then on every open of a file by its name on that thread fails with
// "permission denied", whatever the library was told and however it opens
// (its own contexts, the C library). Files open before stay usable, and
// other threads are untouched. A seal cannot be lifted, so it goes on a
// thread of its own that ends with the work.

#include <QString>

namespace trv {

// Seals the calling thread (a seccomp filter of that thread alone). False,
// with the reason in Why, where the system gives no such seal.
bool SealFileOpensOfThisThread(QString& Why);

} // namespace trv
