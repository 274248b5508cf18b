#pragma once

// The PDF file that stands in for a printer when none is installed: a file
// in the user's documents folder whose name the user did not give. Such a
// file replaces nothing: each print takes the first free name ("Table.pdf",
// "Table (2).pdf", ...), in a folder that is made when missing, and the user
// is told where the PDF went. The print job (PSJob.h) and the string grid's
// table print share these steps.

#include <QString>
#include <QStringList>

#include <vector>

namespace trw {

// Name (a file name) in the user's documents folder.
QString DocumentsPdfFile(const QString& Name);

// The file of one document of a multi-document print: "<name>-<page>.<ext>".
QString PdfNumberedFile(const QString& File, int Page);

// The files a print of Pages writes under File: File itself, or one
// numbered file per page when Numbered.
QStringList PdfOutputFiles(const QString& File, const std::vector<int>& Pages, bool Numbered);

// The first of File, "<name> (2).<ext>", "<name> (3).<ext>", ... under which
// a print of Pages replaces nothing. Raises EPrintJobException (PSJob.h)
// when 10,000 names are taken.
QString FreePdfFile(const QString& File, const std::vector<int>& Pages, bool Numbered);

// Where File, a file nobody named, can be written: in its folder, made when
// missing (a new account may have no documents folder yet), or, when the
// folder cannot be made, in the home folder under the same name.
QString WritablePdfFile(const QString& File);

// Tells the user where a print to PDF went: an information box titled
// "Print" listing Files.
void TellPdfSaved(const QStringList& Files);

} // namespace trw
