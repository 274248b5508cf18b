#pragma once

// Helpers for the controls' tests.

#include "TestSupport.h"
#include "TestTools.h"

#include <QFileInfo>
#include <QImage>
#include <QWidget>

namespace trwtest {

using trvtest::Grab;

} // namespace trwtest

#include <QDir>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QStringList>

namespace trwtest {

// The pages of a PDF file as images at Dpi, made with pdftoppm (poppler
// utilities); an empty list when the tool is missing or fails (the test then
// fails with the tool's error output).
inline QList<QImage> PdfPages(const QString& PdfFile, int Dpi)
{
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (Tool.isEmpty())
        return {};
    const QString Prefix = PdfFile + QStringLiteral(".page");
    QString Error;
    trvtest::RunTool(
        Tool, {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), PdfFile, Prefix}, &Error);
    if (!Error.isEmpty()) {
        ADD_FAILURE() << Error.toStdString();
        return {};
    }
    const QFileInfo Info(Prefix);
    QStringList Files =
        QDir(Info.path()).entryList({Info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    QList<QImage> Pages;
    for (const QString& File : Files)
        Pages << QImage(Info.path() + QLatin1Char('/') + File).convertToFormat(QImage::Format_ARGB32);
    return Pages;
}

// Leaves the documents folder as a test found it: whatever the test left in
// its place is removed, and the folder is made again when it was one.
struct TRestoreDocumentsFolder
{
    QString Path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    bool WasFolder = QFileInfo(Path).isDir();
    ~TRestoreDocumentsFolder()
    {
        QFile::remove(Path);
        QDir(Path).removeRecursively();
        if (WasFolder)
            QDir().mkpath(Path);
    }
};

// The text of a PDF file (pdftotext -layout), pages separated by form feeds.
inline QString PdfText(const QString& PdfFile)
{
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (Tool.isEmpty())
        return {};
    return QString::fromUtf8(
        trvtest::RunTool(Tool, {QStringLiteral("-layout"), PdfFile, QStringLiteral("-")}));
}

} // namespace trwtest

#include <QPrinter>

#include <memory>

namespace trwtest {

// An A4 portrait PDF printer at 300 dpi whose unprintable edge is 10 mm.
inline std::shared_ptr<QPrinter> A4PdfPrinter(const QString& File)
{
    auto Printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    Printer->setOutputFormat(QPrinter::PdfFormat);
    Printer->setOutputFileName(File);
    Printer->setResolution(300);
    Printer->setPageSize(QPageSize(QPageSize::A4));
    Printer->setPageOrientation(QPageLayout::Portrait);
    Printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    return Printer;
}

} // namespace trwtest
