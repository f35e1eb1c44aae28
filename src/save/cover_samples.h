// A game may ship sample pictures for the player's cover folder: a folder "CoverData" beside its
// scripts. They are copied once, when the player's folder is made, so the player finds them there
// and may replace them.
#pragma once

#include <string>

namespace nivar::save {

// Copies the BMP, JPEG and PNG files of `samples` (files only, none larger than the user-picture
// limit) into `folder`, keeping any file of the same name already there. Returns how many were
// copied; a file that cannot be copied is reported and skipped.
int CopyCoverSamples(const std::string& samples, const std::string& folder);

}  // namespace nivar::save
