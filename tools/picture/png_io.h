// PNG files in and out of the tools' picture form.
#pragma once

#include <string>

#include "graphics/bmp_format.h"

namespace nivar::picture {

bool ReadPng(const std::string& path, graphics::Image* image, std::string* error);
bool WritePng(const std::string& path, const graphics::Image& image, std::string* error);

}  // namespace nivar::picture
