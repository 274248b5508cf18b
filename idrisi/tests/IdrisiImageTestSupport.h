#pragma once

#include "IdrisiTestSupport.h"
#include "idlbIdrisiImageHeader.h"

namespace idltest {

// A header for an image of width x height cells over the given bounds.
inline idl::TImageHeader MakeHeader(int width, int height, float minx, float maxx, float miny, float maxy,
                                    trm::TDataType type = trm::TReal, trm::TFileType fileType = trm::Binary)
{
    idl::TImageHeader h;
    h.Width = width;
    h.Height = height;
    h.Minx = minx;
    h.Maxx = maxx;
    h.Miny = miny;
    h.Maxy = maxy;
    h.ResolutionX = (maxx - minx) / float(width);
    h.ResolutionY = (maxy - miny) / float(height);
    h.DataType = type;
    h.FileType = fileType;
    h.SetRefSystem("latlon");
    return h;
}

} // namespace idltest
