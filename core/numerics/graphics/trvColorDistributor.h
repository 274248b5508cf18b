#pragma once

// Hands out n distinct colours: red, green, blue, yellow, magenta and cyan,
// repeated at intensities that rise from dark to bright over as many passes
// as n needs.

#include "trvColor.h"
#include "trvList.h"

#include <cstdint>
#include <memory>

namespace trv {

class IColorDistributor
{
public:
    virtual ~IColorDistributor() = default;
    // A new list of NumColors colours; empty for NumColors of 0 or less.
    virtual std::shared_ptr<IList<TColor>> Distribute(int32_t NumColors) = 0;
};

class TColorDistributor : public IColorDistributor
{
public:
    std::shared_ptr<IList<TColor>> Distribute(int32_t NumColors) override;
};

class TColorDistributorFactory
{
public:
    TColorDistributorFactory() = delete;

    static std::shared_ptr<IColorDistributor> GetObject();
};

} // namespace trv
