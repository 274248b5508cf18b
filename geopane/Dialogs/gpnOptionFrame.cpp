#include "gpnOptionFrame.h"

namespace gpn {

TOptionFrame::~TOptionFrame() = default;

} // namespace gpn
