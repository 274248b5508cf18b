#pragma once

#include <QString>

#include <cstdint>

namespace trvtest {

// While it lives, the files in Folder (and below it) share a disk with Free
// bytes left: a write is taken in part up to them, and past them refused
// with ENOSPC ("No space left on device"), as a nearly full disk does; once
// none is left, a new folder there is refused too. Files elsewhere
// (screenshots, logs) and other ways of writing are untouched. Built on this
// program's own write() and mkdir(): a test program that uses it runs every
// write through one check while no scope lives.
class TFullDisk
{
public:
    TFullDisk(const QString& Folder, int64_t Free);
    ~TFullDisk();
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
};

} // namespace trvtest
