// Lexical path handling on UTF-8 text, with this system's separator ("\" on Windows, where "/"
// is accepted too).
#pragma once

#include <string>
#include <string_view>

namespace nivar::patchtool {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The shortest equivalent path: one separator between elements, no "." elements, ".." resolved
// against the element before it; "" becomes ".".
std::string CleanPath(std::string_view path, char separator = kPathSeparator);
// Everything but the last element, cleaned; the root is its own parent.
std::string ParentPath(std::string_view path, char separator = kPathSeparator);
std::string JoinPath(std::string_view folder, std::string_view name,
                     char separator = kPathSeparator);
// The last element.
std::string FileNameOf(std::string_view path, char separator = kPathSeparator);

}  // namespace nivar::patchtool
