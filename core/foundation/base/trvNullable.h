#pragma once

// A value that may be absent. An empty one always holds T's default value.

#include "trvSysUtils.h"

namespace trv {

// EInvalidOperation "Nullable type has no value".
[[noreturn]] void RaiseNullableHasNoValue();

template <typename T> struct TNullable
{
    T FValue{};
    bool FHasValue = false;

    TNullable() = default;
    explicit TNullable(const T& Value) : FValue(Value), FHasValue(true) {}

    static TNullable Create(const T& Value) { return TNullable(Value); }

    bool HasValue() const { return FHasValue; }

    const T& GetValue() const
    {
        if (!FHasValue)
            RaiseNullableHasNoValue();
        return FValue;
    }

    void SetValue(const T& Value)
    {
        FValue = Value;
        FHasValue = true;
    }

    void Clear()
    {
        FValue = T{};
        FHasValue = false;
    }
};

// Hands out empty nullables; never instantiated.
template <typename T> class TNullableFactory
{
public:
    // Raises EInvalidOperation "TNullableFactory instances cannot be created".
    TNullableFactory()
    {
        throw EInvalidOperation(QStringLiteral("TNullableFactory instances cannot be created"));
    }

    static TNullable<T> GetEmpty() { return TNullable<T>(); }
};

} // namespace trv
