#pragma once

namespace trv {

// The processors the calling thread may run on: its affinity (taskset, a
// container's CPU set), not the processors the machine has. The one count
// that the background pool and the short-lived piece threads size
// themselves by, so that a program held to two processors runs two pieces
// at once and not one a processor of the machine. At least 1; the
// machine's processor count where the system gives no affinity.
unsigned UsableProcessors();

} // namespace trv
