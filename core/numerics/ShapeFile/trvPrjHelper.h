#pragma once

// The projection library never runs in the program: a ".prj" is read by a
// small program of ours, forecastdesk-prj, beside the program's executable,
// started for each reading. It gets the screened text on its standard input
// (never a file name: it opens no file the text names), reads it as the
// program once did (trvProjContext.h: the library's own files only, the
// reading thread sealed, no network), and writes a short answer of lines
// that the program parses strictly. The kernel keeps its limits (processor
// time, address space) and the program kills it at a deadline of wall time
// (trvLimitedProcess.h). A helper that crashes, is killed, passes a limit or
// answers what cannot be parsed makes the ".prj" unreadable, with a reason
// the user can act on; the program goes on.

#include "trvLimitedProcess.h"
#include "trvPrjText.h"
#include "trvShapePrjUtils.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace trv {

// The helper's file name, in the folder of the program's executable.
inline constexpr char PrjHelperName[] = "forecastdesk-prj";

// How long a reading may take before it is told unreadable: a real ".prj"
// is read in milliseconds.
constexpr std::chrono::milliseconds PrjReadingDeadline{5000};
// "it took longer than 5 s to read"
QString PrjReadingTooLongReason(std::chrono::milliseconds Deadline);
// "the coordinate system library stopped while reading it"
QString PrjLibraryStoppedReason();

struct TPrjHelperOptions
{
    // The helper's path; empty: PrjHelperName beside this executable.
    QString Program;
    // The program's: 5 s of wall and processor time, 1 GiB of address space
    // (Qt's and the library's code, proj.db read in pages, the reading's
    // thread); none in a sanitizer build, whose helper would not start.
    TProcessLimits Limits{PrjReadingDeadline, 5, AddressSpaceLimitLetsThisBuildStart ? uint64_t(1) << 30 : 0,
                          1024 * 1024};
};

// The options DescribeScreenedPrjText reads with: the program's, unless a
// test program set others before its first reading (a deadline that a
// loaded machine does not pass).
void SetDefaultPrjHelperOptions(const TPrjHelperOptions& Options);
const TPrjHelperOptions& DefaultPrjHelperOptions();

// Reads Text, as ScreenPrjText gives it or made by hand, in a helper:
// DescribeScreenedPrjText's reading. Raises Exception, with the cause, when
// the helper cannot be started or cannot load the projection library.
TPrjSystem ReadPrjTextInHelper(const TPrjText& Text,
                               const TPrjHelperOptions& Options = DefaultPrjHelperOptions());

// What the helper is given: the form on a line of its own, then the text.
QByteArray PrjHelperRequest(const TPrjText& Text);
// The helper's reading routine, in this process: the answer to Request.
// Nothing in it raises; a library that cannot be loaded is answered so.
QByteArray PrjHelperAnswer(const QByteArray& Request);
// What Answer says: the system, or unreadable with a reason when it is not
// an answer whole and well formed. Raises Exception with the helper's words
// when it answers that the library cannot be loaded.
TPrjSystem PrjSystemOfAnswer(const QByteArray& Answer);

// The helper's main: its standard input read to the end, the answer
// written to its standard output. Exits with PrjHelperOutOfMemory when
// memory runs out, with nothing written.
int RunPrjHelper();
constexpr int PrjHelperOutOfMemory = 3;

} // namespace trv
