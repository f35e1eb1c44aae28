/*
 * Reads NIVAR.INI. Each public read takes the configuration lock, loads the whole file again and
 * searches it with ini::Lookup. The value found is returned as a string, as a saturating
 * non-negative int, or as an atoi-style list. The ini namespace holds the parsing that needs no
 * file, so text already in memory is searched by the same rules.
 */
#include "core/config.h"

#include <climits>
#include <cstdio>

#include "core/locks.h"
#include "platform/paths.h"

namespace nivar {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

// An all-blank string becomes empty; otherwise the leading and trailing blanks, including CR, are
// dropped.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

std::string_view StripQuotes(std::string_view s) {
  // Quotes are stripped only when both ends hold the same quote character, so a lone `"` stays as
  // it is.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

// The file is looked up relative to the current folder: the folder's own path is whatever the
// file system holds, and only the file name is matched without regard to case.
bool ReadIni(std::string* text) {
  // Chunks are appended to `text`, which the caller passes in empty.
  std::FILE* f = std::fopen(platform::ResolvePath("NIVAR.INI").c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
  std::fclose(f);
  return true;
}

bool LookupInFile(std::string_view section, std::string_view key, std::string* value) {
  // The lock is held across both reading and searching the file.
  std::lock_guard lock(Locks().config);
  std::string text;
  return ReadIni(&text) && ini::Lookup(text, section, key, value);
}

}  // namespace

namespace ini {

bool Lookup(std::string_view text, std::string_view section, std::string_view key,
            std::string* value) {
  bool inSection = false;
  bool sectionSeen = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // Trim also removes the CR of CRLF line ends.
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A header without ']' takes the rest of the line as its name.
      std::string_view name =
          Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      // Only the first section of a name is searched.
      if (inSection) return false;
      // Once a matching section has been seen, a later section of the same name is never entered.
      inSection = !sectionSeen && platform::EqualsIgnoreCase(name, section);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (!platform::EqualsIgnoreCase(Trim(line.substr(0, eq)), key)) continue;
    std::string_view v = StripQuotes(Trim(line.substr(eq + 1)));
    // The value is cut to kConfigValueMax bytes.
    value->assign(v.substr(0, kConfigValueMax));
    return true;
  }
  return false;
}

// Parsing stops at the first non-digit, so "-5" gives 0 and "12ab" gives 12. Values past INT32_MAX
// return INT32_MAX.
int32_t ParseInt(std::string_view value) {
  int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(n);
}

size_t ParseIntList(std::string_view value, int32_t* out, size_t capacity) {
  // A capacity of 0 stores nothing, not even the single 0 of an empty value.
  if (capacity == 0) return 0;
  size_t count = 0;
  size_t pos = 0;
  while (count < capacity) {
    size_t comma = value.find(',', pos);
    std::string_view field =
        value.substr(pos, comma == std::string_view::npos ? value.npos : comma - pos);
    // Each field is cut to kConfigListFieldMax characters before it is parsed.
    field = field.substr(0, kConfigListFieldMax);
    size_t i = field.find_first_not_of(kBlanks);
    if (i == std::string_view::npos) i = field.size();
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int64_t n = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
      n = n * 10 + (field[i] - '0');
      // The magnitude is clamped before the sign is applied, so "-3000000000" gives -2147483647.
      if (n > INT32_MAX) n = INT32_MAX;
    }
    // A field without digits stores 0, e.g. "1,,3" gives {1, 0, 3}.
    out[count++] = static_cast<int32_t>(negative ? -n : n);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return count;
}

}  // namespace ini

std::string ReadConfigString(std::string_view section, std::string_view key,
                             std::string_view fallback) {
  std::string value;
  if (!LookupInFile(section, key, &value)) {
    value.assign(fallback.substr(0, kConfigValueMax));
  }
  return value;
}

int32_t ReadConfigInt(std::string_view section, std::string_view key, int32_t fallback) {
  std::string value;
  if (!LookupInFile(section, key, &value)) return fallback;
  return ini::ParseInt(value);
}

size_t ReadConfigIntList(std::string_view section, std::string_view key, int32_t* out,
                         size_t capacity) {
  std::string value;
  // The lookup's result is ignored: a missing key leaves `value` empty, which stores one 0.
  LookupInFile(section, key, &value);
  return ini::ParseIntList(value, out, capacity);
}

}  // namespace nivar
