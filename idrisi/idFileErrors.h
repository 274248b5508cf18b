#pragma once

#include "trvSysUtils.h"

namespace idl {

// The errors of the Idrisi file formats: vector files and raster images.
class EVectorFileError : public trv::Exception
{
public:
    explicit EVectorFileError(const QString& message);
};

class EImageFileError : public trv::Exception
{
public:
    explicit EImageFileError(const QString& message);
};

} // namespace idl
