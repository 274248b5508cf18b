// forecastdesk-prj: reads the text of one ".prj" from its standard input
// with the projection library, in a process of its own, and answers on its
// standard output (trvPrjHelper.h). The program starts it for each reading.
#include "trvPrjHelper.h"

#include <cstdlib>

int main()
{
    // No static objects are destroyed after the answer: a library's
    // teardown cannot turn an answer given into a crash.
    std::_Exit(trv::RunPrjHelper());
}
