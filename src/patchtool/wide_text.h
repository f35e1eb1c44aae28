// UTF-8 inside the tool, UTF-16 at the Windows interfaces.
#pragma once

#include <string>

namespace nivar::patchtool {

std::string ToUtf8(const std::wstring& text);
std::wstring ToWide(const std::string& text);

}  // namespace nivar::patchtool
