/*
 * Turns the text of the gallery's list file into SceneEntry values. ParseSceneList splits the text
 * at '\n', cuts comments, splits each line on spaces, tabs and '\r', and Check validates the five
 * fields. Blank and comment-only lines are skipped. A bad line, or one repeating an earlier page
 * and index, is reported with its line number and its text converted from GBK, then dropped.
 * ReadSceneList reads the whole file as raw bytes and returns no entries when the file can't be
 * opened.
 */
#include "screens/scene_list.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "core/report.h"
#include "platform/encoding.h"

namespace nivar::screens {
namespace {

constexpr char kFileName[] = "SceneList.txt";
constexpr size_t kFields = 5;

// '#' and ';' lie below every trail byte of the code page, so they never split a character.
std::string_view StripComment(std::string_view line) {
  return line.substr(0, line.find_first_of("#;"));
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  constexpr std::string_view kSpace = " \t\r";
  size_t p = line.find_first_not_of(kSpace);
  while (p != std::string_view::npos) {
    const size_t end = line.find_first_of(kSpace, p);
    fields.push_back(line.substr(p, end - p));
    // At the end of the line the loop stops; otherwise the next field starts at the next
    // non-space, or at npos when only spaces remain.
    p = end == std::string_view::npos ? end : line.find_first_not_of(kSpace, end);
  }
  return fields;
}

bool ReadNumber(std::string_view field, int32_t low, int32_t high, int32_t* out) {
  int32_t value = 0;
  // The number must fill the whole field, so "3x" fails because parsing stops at 'x'. A leading
  // '-' parses but then fails the range check.
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size() || value < low || value > high)
    return false;
  *out = value;
  return true;
}

// Empty when the line is good; otherwise why not.
std::string Check(const std::vector<std::string_view>& f, SceneEntry* e) {
  // page and index may already be written when a later check fails; the caller discards the entry
  // in that case.
  if (f.size() != kFields) return "应有5项 : 页 序号 变量名 剧本文件 标签";
  if (!ReadNumber(f[0], 0, kScenePages - 1, &e->page)) return "页应为0～5";
  if (!ReadNumber(f[1], 0, kScenesPerPage - 1, &e->index)) return "序号应为0～15";
  for (size_t i = 2; i < kFields; ++i)
    if (f[i].size() >= kSceneNameSize) return "名称应短于64字节";
  e->seenRegister = f[2];
  e->scriptFile = f[3];
  e->label = f[4];
  return {};
}

}  // namespace

std::vector<SceneEntry> ParseSceneList(std::string_view text) {
  std::vector<SceneEntry> entries;
  std::set<std::pair<int32_t, int32_t>> taken;
  int lineNo = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = StripComment(text.substr(start, end - start));
    // After the last line start passes the text's size, so a final '\n' adds no empty line.
    start = end + 1;
    ++lineNo;
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) continue;
    SceneEntry entry;
    std::string problem = Check(fields, &entry);
    // Only an otherwise good line claims its page and index, so the first good definition wins.
    if (problem.empty() && !taken.insert({entry.page, entry.index}).second)
      problem = "该页的这一项已在前面定义";
    if (!problem.empty()) {
      ReportError(std::string(kFileName) + " 第" + std::to_string(lineNo) +
                  "行不正确 : " + problem + " : " + platform::GbkToUtf8(line));
      continue;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<SceneEntry> ReadSceneList() {
  // Binary mode keeps '\r', which Fields treats as a space.
  std::ifstream in(kFileName, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return ParseSceneList(bytes.str());
}

}  // namespace nivar::screens
