#include "trvColorDistributor.h"

#include <cmath>

namespace trv {

namespace {

constexpr int32_t ColorsPerPass = 6;

// Adds red, green, blue, yellow, magenta and cyan with each lit channel at
// 150 x Intensity (halves to even) + 50.
void AddPass(IList<TColor>& Colors, float Intensity)
{
    const long double Scaled = 150.0L * Intensity;
    const uint8_t A = uint8_t(std::nearbyint(Scaled) + 50);
    Colors.Add(ColorFromRGB(A, 0, 0));
    Colors.Add(ColorFromRGB(0, A, 0));
    Colors.Add(ColorFromRGB(0, 0, A));
    Colors.Add(ColorFromRGB(A, A, 0));
    Colors.Add(ColorFromRGB(A, 0, A));
    Colors.Add(ColorFromRGB(0, A, A));
}

} // namespace

std::shared_ptr<IList<TColor>> TColorDistributor::Distribute(int32_t NumColors)
{
    auto Colors = TInterfacedList<TColor>::Create();
    if (NumColors <= 0)
        return Colors;

    const int32_t Passes = NumColors / ColorsPerPass + (NumColors % ColorsPerPass != 0 ? 1 : 0);
    if (Passes == 1) {
        AddPass(*Colors, 0.7f);
    } else {
        // The quotient is taken at full precision and held as a 32-bit float,
        // as is each pass's intensity: the colours of many passes depend on it.
        const float Step = float(100.0L / (Passes - 1) / 100.0L);
        for (int32_t Pass = 0; Pass < Passes; ++Pass)
            AddPass(*Colors, float(Pass * (long double)Step));
    }
    return Colors->Take(NumColors);
}

std::shared_ptr<IColorDistributor> TColorDistributorFactory::GetObject()
{
    return std::make_shared<TColorDistributor>();
}

} // namespace trv
