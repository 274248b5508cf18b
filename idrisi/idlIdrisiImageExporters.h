#pragma once

#include "idlIdrisiImageExporterIntf.h"

namespace idl {

// An ArcInfo ASCII grid; flag cells are written as -9999.
class TArcInfoGridASCIIExporter : public IIdrisiImageExporter
{
public:
    void ExportImage(TAbstractImage* Source, const QString& FileName,
                     const TExportProgressEvent& OnProgress = nullptr) override;
};

// One "x y value" line per cell.
class TXYZAsciiExporter : public IIdrisiImageExporter
{
public:
    void ExportImage(TAbstractImage* Source, const QString& FileName,
                     const TExportProgressEvent& OnProgress = nullptr) override;
};

// A binary Idrisi copy: the cells and their documentation.
class TIdrisiImageSaveCopyExporter : public IIdrisiImageExporter
{
public:
    void ExportImage(TAbstractImage* Source, const QString& FileName,
                     const TExportProgressEvent& OnProgress = nullptr) override;
};

} // namespace idl
