#pragma once

// A least-squares straight line through 32-bit floats taken at x = 1, 2, ...

#include "trvType.h"

#include <cstdint>
#include <memory>

namespace trv {

class ITrendline
{
public:
    virtual ~ITrendline() = default;
    // X * M + B.
    virtual float GetY(int32_t X) const = 0;
};

class TTrendline : public ITrendline
{
public:
    // Sums and results in 32-bit floats. Fewer than two values raise
    // EArgumentException "A trendline needs at least two values".
    explicit TTrendline(const TSingleArray& Numbers);

    float M() const { return FM; }
    float B() const { return FB; }
    float GetY(int32_t X) const override;

private:
    float FM = 0;
    float FB = 0;
};

class TTrendlineFactory
{
public:
    TTrendlineFactory() = delete;
    static std::shared_ptr<ITrendline> GetObject(const TSingleArray& Numbers);
};

} // namespace trv
