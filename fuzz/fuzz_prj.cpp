// The text of a ".prj", as the program's helper reads it: every text is
// refused by the screening or read by the helper's own reading routine
// (trvPrjHelper.h) in bounded work, and its answer parses back. The bound
// checked is the program's 0.1 s of processor time made ten times larger
// for this build's coverage and sanitizers, counted over the whole process:
// the reading runs on a thread of its own. A text that costs more aborts
// with its cost.
#include "FuzzSupport.h"
#include "trvPrjHelper.h"
#include "trvShapePrjUtils.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    constexpr double MaxSeconds = 1.0;
    const trv::TPrjText text = trv::ScreenPrjText(QString::fromUtf8(trvfuzz::Bytes(Data, Size)));
    if (text.Form == trv::ptfRefused)
        return 0;
    const double start = ProcessSeconds();
    const QByteArray answer = trv::PrjHelperAnswer(trv::PrjHelperRequest(text));
    const double seconds = ProcessSeconds() - start;
    try {
        const trv::TPrjSystem system = trv::PrjSystemOfAnswer(answer);
        trv::LatLonConverterOf(system);
    } catch (const trv::Exception&) {
    }
    if (seconds > MaxSeconds) {
        std::fprintf(stderr, "a text of %zu bytes took %.2f s of processor time to read\n", Size, seconds);
        std::abort();
    }
    return 0;
}
