// The climate-types polygon reader: ".shp", ".shx" and ".dbf" as parts of
// the input.
#include "FuzzSupport.h"
#include "trmSHPReader.h"
#include "trvSysUtils.h"

// Writes the three parts of the input as files of one base name into an emptied folder, opens them
// through the ".shp" path alone and runs area, centroid and point-in-polygon over the shapes.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto Parts = trvfuzz::Parts(Data, Size, 3);
    trvfuzz::ClearFolder();
    const QString Shp = trvfuzz::WriteFile("a.shp", Parts[0]);
    trvfuzz::WriteFile("a.shx", Parts[1]);
    // An empty third part leaves the table out, so maps without one are read too.
    if (!Parts[2].isEmpty())
        trvfuzz::WriteFile("a.dbf", Parts[2]);
    try {
        auto Map = trm::TPolyMap::Open(Shp, trv::clBlack);
        // The cap of 256 bounds the work of one input.
        for (int i = 0; i < Map->ShapeCount() && i < 256; ++i) {
            const trm::TSHPPolygon& Shape = *Map->GetShape(i);
            trm::TPolyMap::CalcArea(Shape);
            trm::TPolyMap::CalcCentroid(Shape);
            Shape.PointInPoly(trv::TFloatPoint{0.5f, 0.5f});
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
