/*
 * Compiles script source in one pass over its lines. Each line is converted to GBK when the source
 * is UTF-8, a '$' line is recorded as a label at the body offset where that line starts, and every
 * line is appended with CR LF. After the pass the labels are encoded into the header, and the body
 * is scrambled with the script key when asked. The file is the header followed by the body.
 */
#include "script_compiler.h"

#include <algorithm>
#include <map>

#include "platform/encoding.h"

namespace nivar::scripttool {
namespace {

// Checked after each appended line, with its CR LF counted.
constexpr size_t kBodyMax = 500000;

std::string Where(const CompileOptions& options, size_t line) {
  return options.sourceName + ":" + std::to_string(line) + ": ";
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Accepts lead bytes 0xC2..0xDF, 0xE0..0xEF and 0xF0..0xF4 followed by 1, 2 or 3 bytes of the form
// 10xxxxxx, plus plain ASCII. Only these byte patterns are tested, not the code points they form.
bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t extra = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else if (c >= 0x80) {
      return false;
    }
    // Written as a subtraction so it cannot overflow. On the last byte, size - i - 1 is 0, so any
    // lead byte there fails.
    if (extra > bytes.size() - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool CompileScript(std::string_view source, const CompileOptions& options, CompiledScript* out,
                   std::string* error) {
  // A UTF-8 byte order mark is dropped before the encoding is judged and before any line is
  // counted.
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  bool utf8 = options.encoding == SourceEncoding::kUtf8;
  // With kGbk, utf8 stays false and lines are copied byte for byte.
  if (options.encoding == SourceEncoding::kAuto) utf8 = IsUtf8(source);
  if (options.encoding == SourceEncoding::kUtf8 && !IsUtf8(source)) {
    *error = options.sourceName + ": not UTF-8 text (use --encoding gbk for GBK sources)";
    return false;
  }
  std::string body;
  std::vector<archive::ScriptLabel> labels;
  std::map<std::string, size_t> labelLines;
  size_t pos = 0;
  // Each of CR LF, a lone CR and a lone LF ends a line, and a final line end adds no empty line.
  // Example: "a\r\nb\rc\n" gives lines a, b, c, and lineNo ends at 3.
  for (size_t lineNo = 1; pos < source.size(); ++lineNo) {
    size_t end = source.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view raw = source.substr(pos, end - pos);
    pos = end;
    if (pos < source.size() && source[pos] == '\r') ++pos;
    if (pos < source.size() && source[pos] == '\n') ++pos;
    std::string line(raw);
    if (utf8) {
      line = platform::Utf8ToGbk(raw);
      // A line whose count of '?' changes in conversion is refused.
      if (std::count(line.begin(), line.end(), '?') != std::count(raw.begin(), raw.end(), '?')) {
        *error = Where(options, lineNo) + "a character has no GBK form";
        return false;
      }
    }
    if (!line.empty() && line[0] == '$') {
      // The name is the rest of the GBK line with trailing spaces and tabs removed, while leading
      // ones are kept. One pair of surrounding double quotes is stripped, so $"a b" names a b.
      std::string_view name = TrimRight(std::string_view(line).substr(1));
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
      }
      if (name.empty() || name.size() > archive::kScriptLabelNameSize - 1) {
        *error = Where(options, lineNo) + "a label name needs 1 to 31 bytes";
        return false;
      }
      const std::string key(name);
      // Names compare byte for byte in their GBK form.
      if (const auto it = labelLines.find(key); it != labelLines.end()) {
        *error = Where(options, lineNo) + "label \"" + key + "\" is already defined on line " +
                 std::to_string(it->second);
        return false;
      }
      if (labels.size() >= archive::kScriptLabelCount) {
        *error = Where(options, lineNo) + "more than 100 labels";
        return false;
      }
      labelLines[key] = lineNo;
      // The offset is the body length before this line is added, which is where its '$' lands, so
      // a jump runs the label line itself.
      labels.push_back({key, static_cast<int32_t>(body.size())});
    }
    body += line;
    body += "\r\n";
    if (body.size() > kBodyMax) {
      *error = Where(options, lineNo) + "the body passes 500000 bytes";
      return false;
    }
  }
  std::string header;
  std::string headerError;
  if (!archive::EncodeScriptHeader(labels, &header, &headerError)) {
    *error = options.sourceName + ": " + headerError;
    return false;
  }
  if (options.scramble) {
    auto* bytes = reinterpret_cast<uint8_t*>(body.data());
    if (!archive::ScrambleScriptBody(bytes, body.size(), options.key)) {
      // An odd body whose last byte cannot be its own seed: one more line end makes it even.
      body += '\n';
      archive::ScrambleScriptBody(reinterpret_cast<uint8_t*>(body.data()), body.size(),
                                  options.key);
    }
  }
  // bodyLength includes any '\n' added for scrambling. Label offsets still point into the body,
  // which is unchanged except for that trailing byte.
  out->file = header + body;
  out->labels = std::move(labels);
  out->bodyLength = body.size();
  return true;
}

}  // namespace nivar::scripttool
