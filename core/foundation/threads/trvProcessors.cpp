#include "trvProcessors.h"

#include <QThread>

#include <algorithm>

namespace trv {

unsigned UsableProcessors()
{
    // Qt counts the calling thread's affinity where the system has one
    // (sched_getaffinity on Linux), else the machine's processors.
    return unsigned(std::max(QThread::idealThreadCount(), 1));
}

} // namespace trv
