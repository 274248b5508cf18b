/*
 * Builds the file names for a print to PDF and finds ones not yet in use. FreePdfFile passes each
 * candidate through PdfOutputFiles, which expands it to the files the print would write, so a
 * candidate counts as free when none of those exists.
 */
#include "PSPdfOutput.h"

#include "PSJob.h"
#include "trvMessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace trw {

QString DocumentsPdfFile(const QString& Name)
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + Name;
}

QString PdfNumberedFile(const QString& File, int Page)
{
    // completeBaseName keeps inner dots: page 3 of "Table.v2.pdf" becomes "Table.v2-3.pdf" in the
    // same folder.
    const QFileInfo Info(File);
    return Info.path() + QLatin1Char('/') + Info.completeBaseName() + QStringLiteral("-%1.").arg(Page) +
           Info.suffix();
}

QStringList PdfOutputFiles(const QString& File, const std::vector<int>& Pages, bool Numbered)
{
    if (!Numbered)
        return {File};
    QStringList Files;
    for (const int Page : Pages)
        Files << PdfNumberedFile(File, Page);
    return Files;
}

QString FreePdfFile(const QString& File, const std::vector<int>& Pages, bool Numbered)
{
    const QFileInfo Info(File);
    const int Tries = 10000;
    for (int N = 1; N <= Tries; ++N) {
        const QString Candidate = N == 1 ? File
                                         : Info.path() + QLatin1Char('/') + Info.completeBaseName() +
                                               QStringLiteral(" (%1).").arg(N) + Info.suffix();
        const QStringList Files = PdfOutputFiles(Candidate, Pages, Numbered);
        if (std::none_of(Files.begin(), Files.end(), [](const QString& Name) {
                const QFileInfo Existing(Name);
                // exists() follows a link, so a link whose target is gone reads as missing;
                // isSymLink still counts that name as taken.
                return Existing.exists() || Existing.isSymLink();
            }))
            return Candidate;
    }
    // N = 1 is the plain name, so 10000 tries cover 9999 numbered ones, " (2)" to " (10000)".
    throw EPrintJobException(QStringLiteral("No free file name to print to: \"") + File +
                             QStringLiteral("\" and %1 numbered names are taken").arg(Tries - 1));
}

QString WritablePdfFile(const QString& File)
{
    const QFileInfo Info(File);
    // mkpath also succeeds when the folder is already there.
    if (QDir().mkpath(Info.path()))
        return File;
    return QDir::home().filePath(Info.fileName());
}

void TellPdfSaved(const QStringList& Files)
{
    trv::TMsgBox::Info((Files.size() == 1 ? QStringLiteral("The document was saved as a PDF file:\n")
                                          : QStringLiteral("The document was saved as PDF files:\n")) +
                           Files.join(QLatin1Char('\n')),
                       QStringLiteral("Print"));
}

} // namespace trw
