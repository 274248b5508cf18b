// The text of a ".prj": every text is read or refused in bounded work
// (trvPrjText.h). The bound checked is the program's 0.1 s of processor time
// made ten times larger for this build's coverage and sanitizers; a text
// that costs more aborts with its cost.
#include "FuzzSupport.h"
#include "trvShapePrjUtils.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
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
    const QString text = QString::fromUtf8(trvfuzz::Bytes(Data, Size));
    const double start = ThreadSeconds();
    try {
        const trv::TPrjSystem system = trv::DescribePrjSystem(text);
        trv::LatLonConverterOf(system);
    } catch (const trv::Exception&) {
    }
    const double seconds = ThreadSeconds() - start;
    if (seconds > MaxSeconds) {
        std::fprintf(stderr, "a text of %zu bytes took %.2f s of processor time to read\n", Size, seconds);
        std::abort();
    }
    return 0;
}
