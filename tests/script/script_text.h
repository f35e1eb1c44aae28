// Script bodies written line by line with the CR LF line ends the interpreter expects.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace nivar::testing {

inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string body;
  for (std::string_view line : lines) {
    body += line;
    body += "\r\n";
  }
  return body;
}

}  // namespace nivar::testing
