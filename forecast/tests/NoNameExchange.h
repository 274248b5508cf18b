#pragma once

#include <QString>

#include <functional>

namespace sktest {

// While it lives, the files in Folder (and below it) are on a file system
// that cannot exchange two names, as a FUSE mount or a network home: a
// rename with flags (renameat2's RENAME_EXCHANGE, RENAME_NOREPLACE) is
// refused with EINVAL; a plain rename is done. Watch, when given, is called
// before each rename there (Done false) and after one that was done (Done
// true), so that a test can end the process at that step. This test program
// stands in for the C library's rename, renameat and renameat2 (every
// program linking the core library takes them, so the stand-in is no
// shared helper: the core's tests have their own rename).
class TNoNameExchange
{
public:
    using TWatch = std::function<void(const QString& From, const QString& To, bool Done)>;
    explicit TNoNameExchange(const QString& Folder, TWatch Watch = {});
    ~TNoNameExchange();
    TNoNameExchange(const TNoNameExchange&) = delete;
    TNoNameExchange& operator=(const TNoNameExchange&) = delete;
};

} // namespace sktest
