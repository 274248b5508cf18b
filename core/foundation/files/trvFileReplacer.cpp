#include "trvFileReplacer.h"

#include "trvSysUtils.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace trv {

// A QSaveFile, unbuffered, with a buffer of its own: QSaveFile's buffer
// would hide a write that fails when the buffer is written out. Each write
// takes all its bytes or fails with the system's reason.
class TFileReplacer::TDevice : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    // Why a write failed; empty while none has.
    const QString& Failure() const { return FFailure; }

    // Writes out what waits in the buffer; false (Failure says why) when it
    // cannot.
    bool WriteOut()
    {
        if (!FFailure.isEmpty())
            return false;
        const QByteArray waiting = std::exchange(FBuffer, QByteArray());
        return WriteThrough(waiting.constData(), waiting.size());
    }

    bool seek(qint64 Pos) override { return WriteOut() && QSaveFile::seek(Pos); }

protected:
    qint64 writeData(const char* Data, qint64 Size) override
    {
        if (!FFailure.isEmpty())
            return -1;
        if (FBuffer.size() + Size > BufferSize && !WriteOut())
            return -1;
        if (Size >= BufferSize)
            return WriteThrough(Data, Size) ? Size : -1;
        FBuffer.append(Data, Size);
        return Size;
    }

private:
    static constexpr qint64 BufferSize = 64 * 1024;

    bool WriteThrough(const char* Data, qint64 Size)
    {
        // A write the system takes in part is tried again for the rest: the
        // refusal that follows carries the reason.
        qint64 done = 0;
        while (done < Size) {
            const qint64 written = QSaveFile::writeData(Data + done, Size - done);
            if (written <= 0) {
                FFailure = error() != QFileDevice::NoError
                               ? errorString()
                               : QStringLiteral("the system took %1 of %2 bytes").arg(done).arg(Size);
                return false;
            }
            done += written;
        }
        return true;
    }

    QByteArray FBuffer;
    QString FFailure;
};

TFileReplacer::TFileReplacer(const QString& FileName, TSavedFileMode Mode)
    : FFileName(FileName), FFile(std::make_unique<TDevice>(FileName))
{
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, FFile->errorString()));
    if (Mode == sfmOwnerOnly && ::fchmod(FFile->handle(), S_IRUSR | S_IWUSR) != 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Its mode cannot be set: %2")
                                .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
}

TFileReplacer::~TFileReplacer() = default;

QIODevice& TFileReplacer::Device()
{
    return *FFile;
}

const QString& TFileReplacer::WriteFailure() const
{
    return FFile->Failure();
}

void TFileReplacer::Write(const QByteArray& Bytes)
{
    Write(Bytes.constData(), Bytes.size());
}

void TFileReplacer::Write(const char* Data, qint64 Size)
{
    if (!FFile->Failure().isEmpty())
        Fail(FFile->Failure());
    if (Size > 0 && FFile->write(Data, Size) != Size)
        Fail(FFile->Failure().isEmpty() ? FFile->errorString() : FFile->Failure());
}

void TFileReplacer::Commit()
{
    if (!FFile->WriteOut())
        Fail(FFile->Failure());
    // On the disk before it replaces anything: QSaveFile ignores a failed sync.
    if (::fsync(FFile->handle()) != 0)
        Fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!FFile->commit())
        Fail(FFile->errorString());
}

void TFileReplacer::Fail(const QString& Reason)
{
    // The temporary file goes with this object; the old file is untouched.
    FFile->cancelWriting();
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, Reason));
}

void ReplaceFile(const QString& FileName, const QByteArray& Bytes, TSavedFileMode Mode)
{
    TFileReplacer File(FileName, Mode);
    File.Write(Bytes);
    File.Commit();
}

} // namespace trv
