/*
 * Writes an image as an ArcInfo text grid, as a list of points, or as an Idrisi copy with its
 * documentation. Each export checks its arguments first, takes the geometry from the source's
 * header, writes through a TSafeFileWriter and commits at the end. The two text formats read the
 * cells one by one with ReadCR and report progress per row, while the Idrisi copy leaves the
 * writing to the image and its header.
 */
#include "idlIdrisiImageExporters.h"

#include "idHeaderUtils.h"
#include "idlFileIO.h"
#include "idlNumberText.h"
#include "idlbIdrisiImageTypes.h"
#include "trmSpatialConst.h"

namespace idl {

namespace {

// Runs before a writer is created, so a bad argument raises without the target file being
// involved.
void CheckArguments(TAbstractImage* Source, const QString& FileName)
{
    if (!Source)
        throw trv::EArgumentNilException("Source");
    if (!Source->Header())
        throw trv::EArgumentNilException("Source.Header");
    if (FileName.isEmpty())
        throw trv::EArgumentException("FileName");
}

} // namespace

void TArcInfoGridASCIIExporter::ExportImage(TAbstractImage* Source, const QString& FileName,
                                            const TExportProgressEvent& OnProgress)
{
    CheckArguments(Source, FileName);
    const TImageHeader& h = *Source->Header();
    // A text grid: "." whatever the number format; corners and cell size
    // keep every digit they need so the grid's extent reads back whole.
    TSafeFileWriter out(FileName);
    out.WriteLine(QString::asprintf("ncols        %d", h.Width));
    out.WriteLine(QString::asprintf("nrows        %d", h.Height));
    out.WriteLine("xllcorner    " + DotFixedExactText(h.Minx, 4));
    out.WriteLine("yllcorner    " + DotFixedExactText(h.Miny, 4));
    out.WriteLine("cellsize     " + DotFixedExactText(h.ResolutionX, 4));
    out.WriteLine(QString::asprintf("NODATA_value %d", -9999));
    for (int32_t r = 0; r < h.Height; ++r) {
        QString line;
        for (int32_t c = 0; c < h.Width; ++c) {
            // ReadCR takes the column first and counts from 1, while r and c count from 0.
            const float v = Source->ReadCR(c + 1, r + 1);
            if (c > 0)
                line += ' ';
            line += trm::TSpatialConst::IsFlag(v) ? QString("-9999") : QString::asprintf("%.4f", double(v));
        }
        out.WriteLine(line);
        if (OnProgress)
            OnProgress(r, h.Height - 1);
    }
    out.Commit();
}

void TXYZAsciiExporter::ExportImage(TAbstractImage* Source, const QString& FileName,
                                    const TExportProgressEvent& OnProgress)
{
    CheckArguments(Source, FileName);
    const TImageHeader& h = *Source->Header();
    TSafeFileWriter out(FileName);
    for (int32_t r = 0; r < h.Height; ++r) {
        const float y = h.IsLatLon() ? h.Maxy - float(r) * h.ResolutionY : h.Miny + float(r) * h.ResolutionY;
        for (int32_t c = 0; c < h.Width; ++c) {
            // Computed from the column index rather than by adding up steps, so rounding errors
            // don't build up along a row.
            const float x = h.Minx + float(c) * h.ResolutionX;
            out.WriteLine(UserFixedText(x, 4) + ' ' + UserFixedText(y, 4) + ' ' +
                          UserFixedText(Source->ReadCR(c + 1, r + 1), 4));
        }
        if (OnProgress)
            OnProgress(r, h.Height - 1);
    }
    out.Commit();
}

void TIdrisiImageSaveCopyExporter::ExportImage(TAbstractImage* Source, const QString& FileName,
                                               const TExportProgressEvent& /*OnProgress*/)
{
    CheckArguments(Source, FileName);
    // The file type is changed on a copy, so the source image keeps its own. The copy also carries
    // the source's decimal separator into the new documentation.
    TImageHeader copy(*Source->Header());
    copy.FileType = trm::Binary;
    {
        // The block ends the cell writer's life before the documentation file is started.
        TSafeFileWriter cells(FileName);
        Source->SaveToStream(cells.Device());
        cells.Commit();
    }
    TSafeFileWriter doc(trv::ChangeFileExt(FileName, ".doc"));
    copy.SaveToStream(doc.Device());
    doc.Commit();
}

} // namespace idl
