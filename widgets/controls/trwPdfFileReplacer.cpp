#include "trwPdfFileReplacer.h"

#include "trvFileReplacer.h"
#include "trvSysUtils.h"

#include <QByteArray>
#include <QPrinter>

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trw {

TPdfFileReplacer::TPdfFileReplacer(QPrinter& Printer) : FPrinter(Printer), FFileName(Printer.outputFileName())
{
    if (FPrinter.outputFormat() != QPrinter::PdfFormat || FFileName.isEmpty())
        return;
    // A file in memory that the printer opens by name, as it opens any file.
    FMemory = ::memfd_create("pdf", MFD_CLOEXEC);
    if (FMemory < 0)
        throw trv::EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, trv::SystemErrorText(errno)));
    FPrinter.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(FMemory));
}

TPdfFileReplacer::~TPdfFileReplacer()
{
    if (FMemory < 0)
        return;
    FPrinter.setOutputFileName(FFileName);
    ::close(FMemory);
}

void TPdfFileReplacer::Commit()
{
    if (FMemory < 0)
        return;
    struct stat st
    {
    };
    if (::fstat(FMemory, &st) != 0)
        throw trv::EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, trv::SystemErrorText(errno)));
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(FMemory, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw trv::EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                                       .arg(FFileName, got == 0 ? QStringLiteral("The document ended early")
                                                                : trv::SystemErrorText(errno)));
        done += got;
    }
    // The printer writes its document front to back and ends it with the
    // trailer's last line, and tells nobody of a write the system refused
    // (the memory file is bound by a file-size limit too): a document
    // without that end was cut short. Growing the memory file by one byte
    // gives the system's reason.
    if (!bytes.endsWith("%%EOF\n")) {
        const bool grows = ::pwrite(FMemory, "\n", 1, off_t(bytes.size())) == 1;
        const QString reason =
            grows ? QStringLiteral("The printer's document was cut short") : trv::SystemErrorText(errno);
        throw trv::EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, reason));
    }
    trv::ReplaceFile(FFileName, bytes);
}

} // namespace trw
