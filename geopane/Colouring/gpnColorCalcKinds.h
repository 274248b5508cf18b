#pragma once

// The colour-calculator kinds in one table: the interface that tells a kind
// apart and its persister (which names the kind in "colorCalc" elements).
// VisitColorCalc is the one place where a calculator's kind is found; give
// it an overload per kind (trv::TOverloaded) and a kind left out is a
// compile error.

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnBasicPaletteColorCalculatorPersist.h"
#include "gpnColorClassCalculator.h"
#include "gpnColorClassCalculatorPersist.h"
#include "gpnGradientColorCalculator.h"
#include "gpnGradientColorCalculatorPersist.h"
#include "gpnMultipartGradientColorCalculator.h"
#include "gpnMultipartGradientColorCalculatorPersist.h"

#include "trvOverloaded.h"

#include <cstddef>
#include <memory>
#include <tuple>

namespace gpn {

// A null calculator, or one of no kind of the table.
struct TUnknownColorCalc
{
};

template <typename TInterface, typename TPersist> struct TColorCalcKind
{
    using Interface = TInterface;
    using Persist = TPersist;
};

// The kinds share no interface, so the order only fixes which is tried first.
using TColorCalcKinds =
    std::tuple<TColorCalcKind<IBasicPaletteColorCalculator, TBasicPaletteColorCalculatorPersist>,
               TColorCalcKind<IColorClassCalculator, TColorClassCalculatorPersist>,
               TColorCalcKind<IGradientColorCalculator, TGradientColorCalculatorPersist>,
               TColorCalcKind<IMultipartGradientColorCalculator, TMultipartGradientColorCalculatorPersist>>;

namespace colorcalckinds_detail {

template <std::size_t I, typename F> decltype(auto) VisitFrom(const IBaseColorCalculatorPtr& Calc, F& Fn)
{
    if constexpr (I == std::tuple_size_v<TColorCalcKinds>) {
        return Fn(TUnknownColorCalc{});
    } else {
        using TKind = std::tuple_element_t<I, TColorCalcKinds>;
        if (auto typed = std::dynamic_pointer_cast<typename TKind::Interface>(Calc))
            return Fn(TKind{}, typed);
        return VisitFrom<I + 1>(Calc, Fn);
    }
}

} // namespace colorcalckinds_detail

// Fn(TColorCalcKind{}, std::shared_ptr<Interface>) for Calc's kind, else
// Fn(TUnknownColorCalc{}); every call returns the same type.
template <typename F> decltype(auto) VisitColorCalcKind(const IBaseColorCalculatorPtr& Calc, F&& Fn)
{
    return colorcalckinds_detail::VisitFrom<0>(Calc, Fn);
}

// Fn(std::shared_ptr<Interface>) for Calc's kind, else Fn(TUnknownColorCalc{}).
template <typename F> decltype(auto) VisitColorCalc(const IBaseColorCalculatorPtr& Calc, F&& Fn)
{
    return VisitColorCalcKind(Calc,
                              trv::TOverloaded{
                                  [&](TUnknownColorCalc Unknown) -> decltype(auto) { return Fn(Unknown); },
                                  [&](auto, const auto& Typed) -> decltype(auto) { return Fn(Typed); },
                              });
}

// Fn(TColorCalcKind{}) for each kind in table order, until Fn returns true;
// whether one did.
template <typename F> bool AnyColorCalcKind(F&& Fn)
{
    return std::apply([&](auto... Kind) { return (Fn(Kind) || ...); }, TColorCalcKinds{});
}

} // namespace gpn
