// The index key table the tool was built for.
#pragma once

#include "archive/pack_format.h"

namespace nivar::patchtool {

archive::IndexKeyTable ToolIndexKey();

}  // namespace nivar::patchtool
