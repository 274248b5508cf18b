// The expression calculator: parse and calculate outside text.
#include "FuzzSupport.h"
#include "trvMath.h"
#include "trvSysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // An input of exactly 4096 bytes still runs.
    if (Size > 4096)
        return 0;
    try {
        // Invalid UTF-8 becomes replacement characters, so any bytes give a text to parse.
        trv::TCalc Calc(QString::fromUtf8(trvfuzz::Bytes(Data, Size)));
        Calc.Calculate();
    } catch (const trv::Exception&) {
    }
    return 0;
}
