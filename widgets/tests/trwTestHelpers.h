#pragma once

// Helpers for the controls' tests.

#include "TestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QWidget>

namespace trwtest {

using trvtest::Grab;

} // namespace trwtest

#include <QDir>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace trwtest {

// The pages of a PDF file as images at Dpi, made with pdftoppm (poppler
// utilities); an empty list when the tool is missing or fails.
inline QList<QImage> PdfPages(const QString& PdfFile, int Dpi)
{
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (Tool.isEmpty())
        return {};
    const QString Prefix = PdfFile + QStringLiteral(".page");
    QProcess Run;
    Run.start(Tool, {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), PdfFile, Prefix});
    if (!Run.waitForFinished(60000) || Run.exitCode() != 0)
        return {};
    const QFileInfo Info(Prefix);
    QStringList Files =
        QDir(Info.path()).entryList({Info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    QList<QImage> Pages;
    for (const QString& File : Files)
        Pages << QImage(Info.path() + QLatin1Char('/') + File).convertToFormat(QImage::Format_ARGB32);
    return Pages;
}

// The text of a PDF file (pdftotext -layout), pages separated by form feeds.
inline QString PdfText(const QString& PdfFile)
{
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (Tool.isEmpty())
        return {};
    QProcess Run;
    Run.start(Tool, {QStringLiteral("-layout"), PdfFile, QStringLiteral("-")});
    if (!Run.waitForFinished(60000))
        return {};
    return QString::fromUtf8(Run.readAllStandardOutput());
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
