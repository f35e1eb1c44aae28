/*
 * Lexical path operations on text that never touch the disk. CleanPath splits the text after any
 * volume prefix into elements and rebuilds it; ParentPath cuts at the last separator and cleans
 * the rest. All of them share one separator test, so with '\\' a '/' is accepted too.
 */
#include "patchtool/path_text.h"

#include <vector>

namespace nivar::patchtool {
namespace {

bool IsSeparator(char c, char separator) {
  // With '\\' as the separator, '/' also counts; with '/', only '/' does.
  return c == separator || (separator == '\\' && c == '/');
}

// "C:" on Windows-style paths, nothing otherwise.
size_t VolumeLength(std::string_view path, char separator) {
  // Example: "C:\\a" gives 2, so "C:" is kept aside as a prefix. The first character is not
  // checked to be a letter.
  if (separator == '\\' && path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

size_t LastSeparator(std::string_view path, char separator) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1], separator)) return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string CleanPath(std::string_view path, char separator) {
  size_t volume = VolumeLength(path, separator);
  std::string prefix(path.substr(0, volume));
  std::string_view rest = path.substr(volume);
  // Whether the path is rooted decides if a ".." that cannot be resolved is dropped or kept.
  bool rooted = !rest.empty() && IsSeparator(rest[0], separator);
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The test is `<=` so the element after the last separator is visited too; an empty rest still
  // runs once, with an empty part.
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end], separator)) ++end;
    std::string_view part = rest.substr(start, end - start);
    // A ".." removes the element before it. At the root it is dropped, since nothing is above the
    // root. In a relative path with nothing to remove it is kept. Examples: "a/../../b" gives
    // "../b"; "/../b" gives "/b".
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    // Steps past the separator; at the end of the text start becomes size + 1, which ends the
    // loop.
    start = end + 1;
  }
  std::string out = prefix;
  if (rooted) out += separator;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  // Examples: "" gives "." and "C:" gives "C:.", while "/" stays "/".
  if (out == prefix && !rooted) out += ".";
  return out;
}

std::string ParentPath(std::string_view path, char separator) {
  size_t volume = VolumeLength(path, separator);
  size_t last = LastSeparator(path.substr(volume), separator);
  // With no separator the parent is the bare volume cleaned: "a" gives "." and "C:a" gives "C:.".
  if (last == std::string_view::npos) return CleanPath(path.substr(0, volume), separator);
  // The cut keeps the separator, so "/a" gives "/" and "/" is its own parent. A trailing separator
  // is cut at itself, so "a/b/" gives "a/b".
  return CleanPath(path.substr(0, volume + last + 1), separator);
}

std::string JoinPath(std::string_view folder, std::string_view name, char separator) {
  std::string out(folder);
  // A separator is added only between a non-empty folder and the name. An empty folder yields the
  // name alone, and the result is not cleaned.
  if (!out.empty() && !IsSeparator(out.back(), separator)) out += separator;
  out += name;
  return out;
}

std::string FileNameOf(std::string_view path, char separator) {
  size_t last = LastSeparator(path, separator);
  // A trailing separator gives "". The volume is not split off, so "C:x" gives "C:x".
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

}  // namespace nivar::patchtool
