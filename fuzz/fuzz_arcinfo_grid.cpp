// ArcInfo ASCII grids: the header and rows read into a raster frame of the
// kind the first byte picks, its cells read at points and drawn to a bitmap,
// then saved and read again.
#include "FuzzSupport.h"
#include "gpnArcInfoAsciiGridRasterFrame.h"
#include "gpnGradientColorCalculator.h"
#include "gpnRasterFrameBitmapRenderer.h"
#include "trvGradient.h"
#include "trvSysUtils.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const gpn::TDataKind Kinds[] = {gpn::dkByte, gpn::dkInt, gpn::dkFloat, gpn::dkDouble};
    // The remainder picks the kind, so a first byte of 6 gives index 2, dkFloat.
    const gpn::TDataKind Kind = Kinds[Data[0] % 4];
    // Text refers to the fuzzer's input and Buffer reads Text in place, so both have to outlive
    // the reading of the frame.
    QByteArray Text = trvfuzz::Bytes(Data + 1, Size - 1);
    QBuffer Buffer(&Text);
    Buffer.open(QIODevice::ReadOnly);
    std::shared_ptr<gpn::TArcInfoAsciiGridRasterFrame> Frame;
    try {
        Frame = std::make_shared<gpn::TArcInfoAsciiGridRasterFrame>(Buffer, Kind);
    } catch (const trv::Exception&) {
        return 0;
    }
    try {
        const gpn::TMapArea Bounds = Frame->GetBounds();
        // The centre of the bounds is read with each interpolation option, then the left top
        // corner, which lies on the edge of the grid, with the default one.
        const double X = (Bounds.Left + Bounds.Right) / 2, Y = (Bounds.Top + Bounds.Bottom) / 2;
        for (const auto Option : {gpn::ioDefault, gpn::ioBilinear, gpn::ioNearestNeighbor})
            Frame->Read(X, Y, Option);
        Frame->Read(Bounds.Left, Bounds.Top);
        // Widened to 64 bits before multiplying, so a huge header cannot overflow the product. 256
        // by 256 cells is 65536 and goes on; 257 by 256 is 65792 and stops here.
        if (int64_t(Frame->GetWidth()) * Frame->GetHeight() <= 1 << 16) {
            auto Renderer = gpn::TRasterFrameBitmapRendererFactory::GetObject();
            Renderer->SetRasterFrame(Frame);
            Renderer->SetColorCalc(gpn::TGradientColorCalculatorFactory::GetObject(
                0, 100, trv::TGradientFactory::GetObject({0xFF0000FFu, 0xFFFFFF00u})));
            Renderer->RenderBitmap();
            // Also creates the folder, which has to exist before Save writes into it.
            trvfuzz::ClearFolder();
            const QString Saved = trvfuzz::Folder() + "/a.asc";
            Frame->Save(Saved);
            gpn::TArcInfoAsciiGridRasterFrame Again(Saved, Kind);
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
