/*
 * Has a coordinate system text read in a separate process. ReadPrjTextInHelper sends it as a
 * request, runs the helper under limits and turns the way it ended into a system or a reason. In
 * the helper, RunPrjHelper collects the request, gets the answer lines from PrjHelperAnswer and
 * writes them out for PrjSystemOfAnswer to parse. PrjHelperRequest pairs with ParseRequest, and
 * AnswerOf with PrjSystemOfAnswer, so each pair has to change together. The default options are
 * one unguarded object, to be set before readings start.
 */
#include "trvPrjHelper.h"

#include "trvSysUtils.h"

#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <new>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace trv {

namespace {

// A request holds a text of a ".prj" or one made by hand in a test: far
// less than this.
constexpr qsizetype MaxRequestBytes = 1024 * 1024;

QString NotUnderstoodReason()
{
    return QStringLiteral("the coordinate system library gave an answer that cannot be read");
}

// Indexed by TPrjSystemKind both when writing and when parsing, so the order must follow the
// enumerators. RunPrjHelper also compares against the word "unreadable" literally.
const char* const KindWords[] = {"none", "latlon", "nztm", "other", "unreadable"};

// A value on one line: backslashes, line feeds and carriage returns escaped.
QByteArray Escaped(const QString& Value)
{
    QByteArray out;
    // Single bytes of the UTF-8 can be tested because these three characters are ASCII and never
    // occur inside a multibyte sequence.
    for (const char c : Value.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes Escaped. A backslash followed by the letter n in the original arrives as two backslashes
// and an n, and so does not turn into a line feed. A lone backslash at the end or an unknown
// escape fails and leaves Out as it was.
bool Unescaped(const QByteArray& Value, QString& Out)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < Value.size(); ++i) {
        if (Value[i] != '\\') {
            bytes += Value[i];
            continue;
        }
        if (++i == Value.size())
            return false;
        switch (Value[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        default:
            return false;
        }
    }
    Out = QString::fromUtf8(bytes);
    return true;
}

QByteArray Number(double Value)
{
    // 17 significant digits bring any finite double back to exactly the same value.
    return QByteArray::number(Value, 'g', 17);
}

bool ParseNumber(const QByteArray& Text, double& Out)
{
    bool ok = false;
    Out = QLocale::c().toDouble(QLatin1String(Text), &ok);
    // The text may spell an infinity or a NaN, which is refused here. Out has been overwritten by
    // then, so callers must go by the result.
    return ok && std::isfinite(Out);
}

QByteArray AnswerOf(const TPrjSystem& System)
{
    QByteArray out = QByteArrayLiteral("kind ") + KindWords[System.Kind] + '\n';
    out += "name " + Escaped(System.Name) + '\n';
    out += "unit " + Number(System.DegreesPerUnit) + '\n';
    out += "meridian " + Number(System.PrimeMeridian) + '\n';
    // Both area lines are written or neither, which the parser insists on.
    if (System.Area.Known) {
        out += "area " + Number(System.Area.West) + ' ' + Number(System.Area.South) + ' ' +
               Number(System.Area.East) + ' ' + Number(System.Area.North) + '\n';
        out += "areaname " + Escaped(System.Area.Name) + '\n';
    }
    out += "reason " + Escaped(System.Reason) + '\n';
    return out;
}

// The first line names the form and the rest is the text, line feeds included. For "code" the rest
// is split once more: "code", "EPSG" and "4326" on three lines give that authority and code, and
// "EPSG:4326" as Utf8.
bool ParseRequest(const QByteArray& Request, TPrjText& Text)
{
    const qsizetype line = Request.indexOf('\n');
    if (line < 0)
        return false;
    const QByteArray form = Request.left(line);
    const QByteArray rest = Request.mid(line + 1);
    if (form == "wkt" || form == "projjson") {
        Text.Form = form == "wkt" ? ptfWkt : ptfProjJson;
        Text.Utf8 = rest;
        return true;
    }
    const qsizetype split = rest.indexOf('\n');
    if (form != "code" || split < 0)
        return false;
    Text.Form = ptfAuthorityCode;
    Text.Authority = rest.left(split);
    Text.Code = rest.mid(split + 1);
    Text.Utf8 = Text.Authority + ':' + Text.Code;
    return true;
}

// Whether the address space has room for a few more megabytes.
bool HasRoomLeft()
{
    // 16 MiB of addresses are asked for without access or reserved memory, so the probe tests the
    // address space limit and costs next to nothing. It is unmapped at once.
    constexpr size_t Room = 16 << 20;
    void* probe = mmap(nullptr, Room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, Room);
    return true;
}

QString ProgramFolder()
{
    // The link leads to the running executable, whatever the working directory is.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
}

} // namespace

namespace {

TPrjHelperOptions& DefaultOptions()
{
    // Built at first use, so it is ready even for a caller that runs during static initialisation.
    static TPrjHelperOptions options;
    return options;
}

} // namespace

void SetDefaultPrjHelperOptions(const TPrjHelperOptions& Options)
{
    DefaultOptions() = Options;
}

const TPrjHelperOptions& DefaultPrjHelperOptions()
{
    return DefaultOptions();
}

QString PrjReadingTooLongReason(std::chrono::milliseconds Deadline)
{
    // Divided as a double to keep fractions: 5000 ms gives "5" and 1500 ms gives "1.5".
    return QStringLiteral("it took longer than %1 s to read")
        .arg(QString::number(double(Deadline.count()) / 1000));
}

QString PrjLibraryStoppedReason()
{
    return QStringLiteral("the coordinate system library stopped while reading it");
}

QByteArray PrjHelperRequest(const TPrjText& Text)
{
    switch (Text.Form) {
    case ptfWkt:
        return "wkt\n" + Text.Utf8;
    case ptfProjJson:
        return "projjson\n" + Text.Utf8;
    case ptfAuthorityCode:
        return "code\n" + Text.Authority + '\n' + Text.Code;
    case ptfRefused:
        break;
    }
    // A refused text gives an empty request, which ParseRequest turns down for want of a line
    // feed.
    return {};
}

QByteArray PrjHelperAnswer(const QByteArray& Request)
{
    try {
        TPrjText text;
        if (!ParseRequest(Request, text))
            return AnswerOf(UnreadablePrjSystem(QStringLiteral("it was not handed to the reader whole")));
        return AnswerOf(ReadPrjTextInThisProcess(text));
    } catch (const std::bad_alloc&) {
        // Must come before the std::exception handler, which would catch it too and turn it into
        // an "error" line. RunPrjHelper makes it the out-of-memory exit code instead.
        throw;
    } catch (const std::exception& E) {
        return "error " + Escaped(QString::fromUtf8(E.what())) + '\n';
    }
}

TPrjSystem PrjSystemOfAnswer(const QByteArray& Answer)
{
    // A complete answer ends with a line feed, so one cut off inside a line is refused.
    if (!Answer.endsWith('\n'))
        return UnreadablePrjSystem(NotUnderstoodReason());
    QList<QByteArray> lines = Answer.split('\n');
    // Drops the empty piece that split leaves after the last line feed.
    lines.removeLast();
    if (lines.size() == 1 && lines[0].startsWith("error ")) {
        QString why;
        if (!Unescaped(lines[0].mid(6), why))
            return UnreadablePrjSystem(NotUnderstoodReason());
        // An "error" line means that the reading itself could not be done, so it is raised instead
        // of being told as a fault of the text.
        throw Exception(why);
    }
    TPrjSystem system;
    QList<QByteArray> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the first space separates, so a value may hold spaces: "name WGS 84" gives the key
        // "name" and the value "WGS 84".
        const qsizetype space = lines[i].indexOf(' ');
        const QByteArray key = lines[i].left(space), value = lines[i].mid(space + 1);
        // The kind first, then each key at most once.
        if (space < 0 || (i == 0) != (key == "kind") || seen.contains(key))
            return UnreadablePrjSystem(NotUnderstoodReason());
        seen << key;
        // A key without a branch below ends as not ok, so a new line in AnswerOf needs its branch
        // here as well.
        bool ok = true;
        if (key == "kind") {
            ok = false;
            for (int k = pskUnknown; k <= pskUnreadable; ++k)
                if (value == KindWords[k]) {
                    system.Kind = TPrjSystemKind(k);
                    ok = true;
                }
        } else if (key == "name")
            ok = Unescaped(value, system.Name);
        else if (key == "reason")
            ok = Unescaped(value, system.Reason);
        else if (key == "areaname")
            ok = Unescaped(value, system.Area.Name);
        else if (key == "unit")
            ok = ParseNumber(value, system.DegreesPerUnit);
        else if (key == "meridian")
            ok = ParseNumber(value, system.PrimeMeridian);
        else if (key == "area") {
            // Exactly four numbers in AnswerOf's order: west, south, east, north. A doubled space
            // yields an empty fifth piece and is refused.
            const QList<QByteArray> bounds = value.split(' ');
            ok = bounds.size() == 4 && ParseNumber(bounds[0], system.Area.West) &&
                 ParseNumber(bounds[1], system.Area.South) && ParseNumber(bounds[2], system.Area.East) &&
                 ParseNumber(bounds[3], system.Area.North);
            system.Area.Known = ok;
        } else
            ok = false;
        if (!ok)
            return UnreadablePrjSystem(NotUnderstoodReason());
    }
    // An area needs its name line and the reverse, and an unreadable system must say why.
    if (seen.isEmpty() || seen.contains("areaname") != seen.contains("area") ||
        (system.Kind == pskUnreadable && system.Reason.isEmpty()))
        return UnreadablePrjSystem(NotUnderstoodReason());
    return system;
}

TPrjSystem ReadPrjTextInHelper(const TPrjText& Text, const TPrjHelperOptions& Options)
{
    const QString program = Options.Program.isEmpty()
                                ? ProgramFolder() + QLatin1Char('/') + QLatin1String(PrjHelperName)
                                : Options.Program;
    const TLimitedProcessResult run = RunLimitedProcess(program, {}, PrjHelperRequest(Text), Options.Limits);
    // How the process ended is settled first; the exit code and the output are looked at only
    // after a normal exit.
    switch (run.End) {
    case TLimitedProcessResult::lpeDeadline:
        return UnreadablePrjSystem(PrjReadingTooLongReason(Options.Limits.Deadline));
    case TLimitedProcessResult::lpeOutputTooLong:
        return UnreadablePrjSystem(NotUnderstoodReason());
    case TLimitedProcessResult::lpeSignalled:
        // The kernel sends SIGXCPU when the processor time limit is passed; any other signal is
        // reported as the library having stopped.
        if (run.Signal == SIGXCPU)
            return UnreadablePrjSystem(QStringLiteral("it took more than %1 s of processor time to read")
                                           .arg(Options.Limits.CpuSeconds));
        return UnreadablePrjSystem(PrjLibraryStoppedReason());
    case TLimitedProcessResult::lpeExited:
        break;
    }
    // Tested before the general failure below, which would hide the cause. The shift turns bytes
    // into MB: 1 << 30 gives 1024.
    if (run.ExitCode == PrjHelperOutOfMemory)
        return UnreadablePrjSystem(
            QStringLiteral("reading it needs more memory than the coordinate system library "
                           "may use (%1 MB)")
                .arg(Options.Limits.AddressSpaceBytes >> 20));
    if (run.ExitCode != 0)
        return UnreadablePrjSystem(PrjLibraryStoppedReason());
    return PrjSystemOfAnswer(run.Output);
}

int RunPrjHelper()
{
    // Out of memory anywhere, the library's own threads too: the exit says
    // so, and nothing half-made is answered.
    std::set_new_handler([] { _exit(PrjHelperOutOfMemory); });
    QByteArray request;
    char buffer[16384];
    for (;;) {
        // Input may arrive in pieces, and 0 comes only once the sender has closed its end, so the
        // request is whole when the loop ends. A read interrupted by a signal is tried again.
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        request.append(buffer, qsizetype(n));
        // Exit code 1 reaches the user as the library having stopped, with nothing answered.
        if (request.size() > MaxRequestBytes)
            return 1;
    }
    QByteArray answer;
    // Qt's containers allocate with malloc, which bypasses the new handler, and throw bad_alloc
    // themselves, so both ways are needed.
    try {
        answer = PrjHelperAnswer(request);
    } catch (const std::bad_alloc&) {
        return PrjHelperOutOfMemory;
    }
    // Where memory ran out in C (the loader, the database), the library
    // tells something else ("Cannot find proj.db"): a reading that failed
    // with its address space all but used up failed for want of memory.
    if ((answer.startsWith("error ") || answer.startsWith("kind unreadable\n")) && !HasRoomLeft())
        return PrjHelperOutOfMemory;
    for (qsizetype written = 0; written < answer.size();) {
        // A write may take only part of the answer, so the next one goes on from there; an
        // interrupted one counts as 0 bytes and is repeated.
        const ssize_t n = write(STDOUT_FILENO, answer.constData() + written, size_t(answer.size() - written));
        if (n < 0 && errno != EINTR)
            return 1;
        written += n > 0 ? n : 0;
    }
    return 0;
}

} // namespace trv
