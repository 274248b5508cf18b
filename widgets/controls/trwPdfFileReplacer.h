#pragma once

// A PDF printer's document saved through the one save routine
// (trvFileReplacer.h). QPrinter writes its PDF straight into the file it is
// given, so a full disk would leave the earlier document cut short: while a
// TPdfFileReplacer lives, the printer writes into memory instead, and Commit
// hands the whole document to trv::ReplaceFile under the printer's file name.
// A print that fails or is dropped before Commit leaves the earlier file
// byte for byte, and nothing beside it.

#include <QString>

class QPrinter;

namespace trw {

class TPdfFileReplacer
{
public:
    // Takes over Printer's file while it lives; a printer that does not
    // print to a PDF file is left as it is, and Commit then does nothing.
    explicit TPdfFileReplacer(QPrinter& Printer);
    // Gives the printer its file name back.
    ~TPdfFileReplacer();
    TPdfFileReplacer(const TPdfFileReplacer&) = delete;
    TPdfFileReplacer& operator=(const TPdfFileReplacer&) = delete;

    // The file the document goes to.
    const QString& FileName() const { return FFileName; }
    // After the printer's document has ended: replaces FileName with it.
    // EWriteError naming the file and the system's reason when it cannot.
    void Commit();

private:
    QPrinter& FPrinter;
    QString FFileName;
    int FMemory = -1;
};

} // namespace trw
