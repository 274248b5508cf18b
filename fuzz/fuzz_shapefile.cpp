// Shapefiles: the main file ".shp" with its index ".shx" (parts of the input).
#include "FuzzSupport.h"
#include "trvShapeFile.h"
#include "trvSysUtils.h"

// Writes two parts as a main file and its index, loads them and tests one fixed point against each
// polygon shape.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto Parts = trvfuzz::Parts(Data, Size, 2);
    trvfuzz::ClearFolder();
    const QString Shp = trvfuzz::WriteFile("a.shp", Parts[0]);
    // With an empty second part no index is written, so loading without one is covered too.
    if (!Parts[1].isEmpty())
        trvfuzz::WriteFile("a.shx", Parts[1]);
    try {
        auto File = trv::TShpFile::LoadFromFile(Shp);
        for (const auto& Shape : File->PolygonShapes())
            Shape.PointInPolygon(0.5, 0.5, true);
    } catch (const trv::Exception&) {
    }
    return 0;
}
