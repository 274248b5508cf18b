#pragma once

// One callable out of several lambdas, each taking its own argument types:
// a visit that must handle every alternative fails to compile when an
// overload is missing.

namespace trv {

template <typename... TFns> struct TOverloaded : TFns...
{
    using TFns::operator()...;
};

template <typename... TFns> TOverloaded(TFns...) -> TOverloaded<TFns...>;

} // namespace trv
