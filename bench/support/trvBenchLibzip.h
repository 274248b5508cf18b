#pragma once

// The anchor of the package benchmarks: libzip reading a package's members
// whole, as the package reader does, with no conversion. Header-only: a
// benchmark that uses it links libzip itself.

#include "TestProcess.h"
#include "trvBenchMemory.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <zip.h>

namespace trvbench {

// Opens File with OpenFlags and reads every member that Take accepts (by its
// name) whole into the block Buffer gives for its size (a new one per member,
// or one reused). The bytes read, or -1 with Error saying what failed.
inline int64_t LibzipReadMembers(const QByteArray& File, int OpenFlags,
                                 const std::function<bool(const char* Name)>& Take,
                                 const std::function<char*(size_t Size)>& Buffer, const char*& Error)
{
    int error = 0;
    zip_t* zip = zip_open(File.constData(), OpenFlags, &error);
    if (!zip) {
        Error = "libzip cannot open the package";
        return -1;
    }
    int64_t bytes = 0;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !Take(st.name))
            continue;
        char* block = Buffer(size_t(st.size));
        zip_file_t* member = zip_fopen_index(zip, zip_uint64_t(i), 0);
        const zip_int64_t got = member ? zip_fread(member, block, st.size) : -1;
        if (member)
            zip_fclose(member);
        if (got != zip_int64_t(st.size)) {
            Error = "libzip cannot read a member";
            zip_discard(zip);
            return -1;
        }
        benchmark::DoNotOptimize(block);
        bytes += got;
    }
    zip_discard(zip);
    return bytes;
}

// The anchor's benchmark: LibzipReadMembers on every iteration, with the
// bytes, the page faults per run and "member_bytes" counted.
inline void RunLibzipReadMembers(benchmark::State& State, const QByteArray& File, int OpenFlags,
                                 const std::function<bool(const char* Name)>& Take,
                                 const std::function<char*(size_t Size)>& Buffer)
{
    int64_t bytes = 0;
    const int64_t faults = trvtest::MinorFaults();
    for (auto _ : State) {
        const char* error = "";
        bytes = LibzipReadMembers(File, OpenFlags, Take, Buffer, error);
        if (bytes < 0) {
            State.SkipWithError(error);
            return;
        }
    }
    SetFaultsPerIteration(State, faults);
    State.SetBytesProcessed(State.iterations() * bytes);
    State.counters["member_bytes"] = double(bytes);
}

} // namespace trvbench
