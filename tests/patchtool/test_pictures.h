// The picture pack the end-to-end build of the tool carries.
#pragma once

#include <vector>

#include "patchtool/pack_writer.h"

namespace nivar::patchtool::testing {

// Names with folder parts in both spellings, an upper-case extension, a name no index has, a
// file that is no picture, an empty name, an empty picture, a large one and a 24-character one.
std::vector<PackSource> TestPictureSources();

}  // namespace nivar::patchtool::testing
