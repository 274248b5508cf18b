/*
 * Checks a set of batch options, turns them into a list of indexes and hands these one by one to
 * the caller's function. Execute builds the whole list before the first call, so a batch function
 * that changes the ranges doesn't alter the run under way. A failure on this path is stored as an
 * exception pointer, which ErrorMessage later turns into text.
 */
#include "trvBatchKernel.h"

#include "trvSysUtils.h"

namespace trv {

void TBatchOptions::Verify() const
{
    const auto Fail = [](const QString& Message) { throw Exception(Message); };
    switch (Mode) {
    case bmConsecutive:
        if (!BatchFunc)
            Fail(QStringLiteral("Batch function not specified."));
        if (LastValue < FirstValue)
            Fail(QStringLiteral("Upper range value is less than lower range value."));
        // A step of 0 would keep the loop in GetIndexesArray from ever passing LastValue.
        if (Increments <= 0)
            Fail(QStringLiteral("Increments must be set to positive value"));
        break;
    case bmSpecifiedRange:
        if (!BatchFunc)
            Fail(QStringLiteral("Batch function not specified."));
        if (SpecifiedRange.empty())
            Fail(QStringLiteral("No ranges were specified"));
        for (const TRange& Range : SpecifiedRange)
            if (Range.Last < Range.First)
                Fail(QString::asprintf("%d cannot be specified before %d in consecutive range", Range.First,
                                       Range.Last));
        break;
    default:
        Fail(QStringLiteral("Unsupported mode"));
    }
}

TIntegerArray TBatchKernel::GetIndexesArray() const
{
    if (!FOptions)
        throw Exception(QStringLiteral("Options object not specified"));
    TIntegerArray Indexes;
    switch (FOptions->Mode) {
    // 0 to 10 in steps of 4 gives 0, 4, 8: LastValue is included only when a step lands on it.
    case bmConsecutive:
        // 64-bit steps: the last step may pass the 32-bit range.
        for (int64_t i = FOptions->FirstValue; i <= FOptions->LastValue; i += FOptions->Increments)
            Indexes.push_back(static_cast<int32_t>(i));
        break;
    case bmSpecifiedRange:
        // Ranges keep their given order and overlaps are not merged: 1..3 and 3..4 give 1, 2, 3,
        // 3, 4.
        for (const TRange& Range : FOptions->SpecifiedRange)
            for (int64_t i = Range.First; i <= Range.Last; ++i)
                Indexes.push_back(static_cast<int32_t>(i));
        break;
    default:
        throw Exception(QStringLiteral("Unsupported Mode"));
    }
    return Indexes;
}

bool TBatchKernel::Execute()
{
    FError = nullptr;
    try {
        // Without options the check is skipped, and GetIndexesArray raises the exception that ends
        // up in FError.
        if (FOptions)
            FOptions->Verify();
        for (const int32_t Index : GetIndexesArray())
            if (!FOptions->BatchFunc(Index))
                return false;
        return true;
    } catch (...) {
        FError = std::current_exception();
        return false;
    }
}

QString TBatchKernel::ErrorMessage() const
{
    if (!FError)
        return QString();
    // An exception_ptr can't be read directly, so it is thrown again to sort it by type.
    try {
        std::rethrow_exception(FError);
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::exception& E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace trv
