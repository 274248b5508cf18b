#include "gpnBitmap32RasterRenderer.h"

#include "trvPieceThreads.h"
#include "trvSysUtils.h"

#include <array>
#include <cmath>
#include <exception>
#include <vector>

namespace gpn {

namespace {

void CheckInputs(const ICookieDataPtr& Cookie, const IMapDataPtr& Data,
                 const IBaseColorCalculatorPtr& ColorCalc)
{
    if (!Cookie || !Data)
        throw trv::EArgumentException(QStringLiteral("Cookie or data is null"));
    if (!ColorCalc)
        throw trv::EArgumentException(QStringLiteral("ColorCalc is null"));
    if (Cookie->GetWidth() != Data->GetWidth() || Cookie->GetHeight() != Data->GetHeight())
        throw trv::EArgumentException(QStringLiteral("Cookie and data size does not match"));
}

} // namespace

uint8_t TBitmap32RasterRenderer::OpacityByte(float Opacity)
{
    if (Opacity < 0)
        return 0;
    if (Opacity > 1)
        return 255;
    return uint8_t(std::nearbyint(double(Opacity) * 255.0));
}

QImage TBitmap32RasterRenderer::Render(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                                       const IBaseColorCalculatorPtr& ColorCalc)
{
    CheckInputs(Cookie, Data, ColorCalc);
    // Every pixel is written: no clearing.
    QImage image(Cookie->GetWidth(), Cookie->GetHeight(), QImage::Format_ARGB32_Premultiplied);
    Render(Cookie, Data, Opacity, ColorCalc, &image);
    return image;
}

void TBitmap32RasterRenderer::Render(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                                     const IBaseColorCalculatorPtr& ColorCalc, QImage* Image)
{
    CheckInputs(Cookie, Data, ColorCalc);
    if (!Image)
        throw trv::EArgumentException(QStringLiteral("Image is null"));
    const int32_t w = Cookie->GetWidth();
    const int32_t h = Cookie->GetHeight();
    if (Image->width() != w || Image->height() != h)
        throw trv::EArgumentException(QStringLiteral("Cookie and Image size does not match"));
    // Made in the format it is painted in; the pixels are all written.
    if (Image->format() != QImage::Format_ARGB32_Premultiplied &&
        !Image->reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied))
        *Image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);

    // The calculator's kind is settled here, once for the whole bitmap.
    const TColorLookupPtr lookup = ColorCalc->GetColorLookup();
    const uint8_t opacity = OpacityByte(Opacity);
    std::array<uint32_t, 256> alphaOf{};
    for (uint32_t a = 0; a < 256; ++a)
        alphaOf[a] = uint32_t(std::nearbyint(double(opacity) * double(a) / 255.0)) << 24;

    // Rows From to To: each band has its own rows of values and mask.
    uchar* const bits = Image->bits(); // detached here, once, before any band
    const qsizetype bytesPerLine = Image->bytesPerLine();
    const auto colourRows = [&](int32_t From, int32_t To) {
        std::vector<float> values(static_cast<size_t>(w));
        std::vector<uint8_t> mask(static_cast<size_t>(w));
        for (int32_t y = From; y < To; ++y) {
            Data->ReadMapRow(y, values.data());
            Cookie->ReadCookieRow(y, mask.data());
            auto* line = reinterpret_cast<TColor32*>(bits + y * bytesPerLine);
            lookup->ColorRow(values.data(), line, size_t(w));
            // Opaque and clear pixels, what the legends give, need no sums.
            for (int32_t x = 0; x < w; ++x) {
                TColor32 c = line[x];
                if (opacity != 255)
                    c = (c & 0x00FFFFFFu) | alphaOf[c >> 24];
                const uint32_t alpha = c >> 24;
                line[x] = mask[size_t(x)] != 1 || alpha == 0 ? 0 : alpha == 255 ? c : qPremultiply(c);
            }
        }
    };
    const int32_t bands =
        int64_t(w) * h < BandedCells || !Data->ReadsRowsOnAnyThread() || !Cookie->ReadsRowsOnAnyThread()
            ? 1
            : int32_t(trv::PieceCount(RenderBands));
    // Bands past the first go to threads of their own. The first error
    // raised is raised once all are done.
    std::array<std::exception_ptr, RenderBands> errors;
    const auto band = [&](size_t Band) {
        try {
            colourRows(int32_t(int64_t(h) * int64_t(Band) / bands),
                       int32_t(int64_t(h) * int64_t(Band + 1) / bands));
        } catch (...) {
            errors[Band] = std::current_exception();
        }
    };
    {
        trv::TPieceThreads<RenderBands> helpers;
        helpers.Start(band, 1, size_t(bands));
        band(0);
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace gpn
