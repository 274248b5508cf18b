#pragma once

// Something kept between runs in a folder of its own (a store, a cache) that
// the program can do without keeping: when its folder cannot be used (a
// per-user folder that cannot be written), it is kept in a temporary folder
// for this run only, and the program runs on.

#include <QString>
#include <exception>
#include <memory>

class QTemporaryDir;

namespace trv {

// A temporary folder that is removed with this object. Raises EInOutError
// with the reason when none can be made.
class TRunOnlyFolder
{
public:
    TRunOnlyFolder();
    ~TRunOnlyFolder();
    TRunOnlyFolder(const TRunOnlyFolder&) = delete;
    TRunOnlyFolder& operator=(const TRunOnlyFolder&) = delete;

    QString Path() const;

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

// T is made from a folder's path and raises when it cannot use the folder.
// Folder gives the path and may raise too (a per-user folder that cannot be
// made). Whatever either raises, T is made again in a temporary folder that
// goes with this holder, and Problem keeps the first cause. The object is
// shared so that work ending after its owner (a download) can still reach it;
// once the holder has gone, its temporary folder is gone too.
template <typename T> class TFolderOrRunOnly
{
public:
    template <typename FolderFn> explicit TFolderOrRunOnly(FolderFn&& Folder)
    {
        try {
            FObject = std::make_shared<T>(Folder());
        } catch (const std::exception& E) {
            FProblem = QString::fromUtf8(E.what());
            FRunOnlyFolder = std::make_unique<TRunOnlyFolder>();
            FObject = std::make_shared<T>(FRunOnlyFolder->Path());
        }
    }

    T& operator*() const { return *FObject; }
    T* operator->() const { return FObject.get(); }
    const std::shared_ptr<T>& Shared() const { return FObject; }
    // Why the folder could not be used; empty when it is used.
    const QString& Problem() const { return FProblem; }
    bool IsRunOnly() const { return FRunOnlyFolder != nullptr; }

private:
    std::unique_ptr<TRunOnlyFolder> FRunOnlyFolder;
    std::shared_ptr<T> FObject;
    QString FProblem;
};

} // namespace trv
