#pragma once

// Calls a batch function once for each index of a batch (a stepped run from a
// first to a last value, or a set of ranges) and stops at the first refusal
// or failure.

#include "trvRangeParser.h"
#include "trvType.h"

#include <cstdint>
#include <exception>
#include <functional>

namespace trv {

// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TBatchMode : int32_t
{
    bmConsecutive,
    bmSpecifiedRange
};

// Takes an index; true goes on with the next.
using TBatchFunc = std::function<bool(int32_t Index)>;

class TBatchOptions
{
public:
    TBatchOptions() = default;

    // Raises Exception with the first thing missing or wrong for the mode.
    void Verify() const;

    TBatchMode Mode = bmConsecutive;
    int32_t FirstValue = 0;
    int32_t LastValue = 100;
    int32_t Increments = 1;
    TRangeArray SpecifiedRange;
    TBatchFunc BatchFunc;
};

class TBatchKernel
{
public:
    // The options stay the caller's, who may change them between runs.
    explicit TBatchKernel(TBatchOptions* Options = nullptr) : FOptions(Options) {}

    TBatchOptions* Options() const { return FOptions; }
    void SetOptions(TBatchOptions* Value) { FOptions = Value; }

    // True after the last index; false at the first refusal (Error stays
    // empty) or failure (Error holds it). Never lets a failure out.
    bool Execute();
    // The failure that ended the last Execute, or nullptr.
    std::exception_ptr Error() const { return FError; }
    // Its message ("" without one).
    QString ErrorMessage() const;

    // A mode that is neither of the two raises Exception "Unsupported Mode".
    TIntegerArray GetIndexesArray() const;

private:
    TBatchOptions* FOptions;
    std::exception_ptr FError;
};

} // namespace trv
