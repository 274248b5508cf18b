#pragma once

namespace gpn {

enum TLegendOrientation
{
    loHorizontal,
    loVertical
};

} // namespace gpn
