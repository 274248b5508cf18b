#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace idl {

class TAbstractImage;

// Called after each row written with the 0-based row and the last row.
using TExportProgressEvent = std::function<void(int32_t Pos, int32_t Max)>;

// Writes an image to a file in some format.
class IIdrisiImageExporter
{
public:
    virtual ~IIdrisiImageExporter() = default;
    virtual void ExportImage(TAbstractImage* Source, const QString& FileName,
                             const TExportProgressEvent& OnProgress = nullptr) = 0;
};

} // namespace idl
