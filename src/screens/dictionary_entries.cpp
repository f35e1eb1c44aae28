/*
 * Reads "Dictionary.txt" into one fixed-size record per entry and divides the entries into pages.
 * The text is split into lines numbered for error reports, then into blocks that each start at a
 * '#' line. Each block is parsed into a record stored at its entry number; a failed block is
 * reported and skipped. Page starts are running sums of kDictionaryPageSizes, and
 * LoadDictionaryPage cuts one page's records out of the full list with them.
 */
#include "screens/dictionary_entries.h"

#include <charconv>
#include <cstring>
#include <fstream>

#include "core/report.h"
#include "platform/paths.h"
#include "save/global_block.h"

namespace nivar::screens {
namespace {

constexpr std::string_view kFileName = "Dictionary.txt";
constexpr std::string_view kLineBreak = "(E)";  // the text layout's line break

struct Line {
  std::string_view text;
  int number;  // counted from 1
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Dropping a trailing CR lets CRLF files parse the same as LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, number++});
    // A final newline leaves the text empty, so "a\n" gives one line and no trailing empty line.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void ReportBlock(int line, const std::string& problem) {
  ReportError(std::string(kFileName) + " 第" + std::to_string(line) + "行 : " + problem);
}

// Copies `text` into a field when it fits with its terminator.
template <size_t N>
bool Store(char (&field)[N], std::string_view text) {
  // A field of N bytes holds at most N - 1 characters; an embedded NUL is refused because the
  // stored field would read shorter.
  if (text.size() >= N || text.find('\0') != std::string_view::npos) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
  return true;
}

// One block from its '#' line up to the next; true when it was stored.
bool ParseBlock(const std::vector<Line>& lines, size_t first, size_t end,
                std::vector<DictionaryRecord>& records) {
  const Line& head = lines[first];
  const std::string_view digits = head.text.substr(1);
  int32_t entry = -1;
  // All of the text after '#' must be digits: "#", "#12a" and "# 12" fail, and "#-1" parses but is
  // refused by the range check.
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), entry);
  if (ec != std::errc{} || ptr != digits.data() + digits.size() || entry < 0 ||
      entry >= save::kDictionaryEntries) {
    ReportBlock(head.number, "辞典项目编号不合法");
    return false;
  }
  // A block needs its '#' line, the listed title and the shown title; the description may have no
  // lines.
  if (end - first < 3) {
    ReportBlock(head.number, "辞典项目缺少标题");
    return false;
  }
  DictionaryRecord record{};
  if (!Store(record.title, lines[first + 1].text)) {
    ReportBlock(lines[first + 1].number, "辞典项目标题过长");
    return false;
  }
  if (!Store(record.shownTitle, lines[first + 2].text)) {
    ReportBlock(lines[first + 2].number, "辞典项目标题过长");
    return false;
  }
  std::string description;
  for (size_t i = first + 3; i < end; ++i) {
    // Lines "a" and "b" become "a(E)b", with no break before the first line.
    if (i > first + 3) description += kLineBreak;
    description += lines[i].text;
  }
  if (!Store(record.description, description)) {
    ReportBlock(head.number, "辞典项目说明过长");
    return false;
  }
  // A later block with the same entry number overwrites the earlier one.
  records[static_cast<size_t>(entry)] = record;
  return true;
}

}  // namespace

int32_t DictionaryPageStart(int page) {
  int32_t start = 0;
  // Page 2 starts at 38 + 39 = 77; a page past the last gives the total of every page.
  for (int p = 0; p < page && p < kDictionaryPages; ++p)
    start += kDictionaryPageSizes[static_cast<size_t>(p)];
  return start;
}

int DictionaryPageOf(int32_t entry) {
  int page = 0;
  while (page + 1 < kDictionaryPages && entry >= DictionaryPageStart(page + 1)) ++page;
  return page;
}

std::vector<DictionaryRecord> ParseDictionaryText(std::string_view text) {
  std::vector<DictionaryRecord> records(save::kDictionaryEntries);
  const std::vector<Line> lines = SplitLines(text);
  size_t i = 0;
  while (i < lines.size() && !lines[i].text.starts_with('#')) ++i;
  while (i < lines.size()) {
    size_t end = i + 1;
    while (end < lines.size() && !lines[end].text.starts_with('#')) ++end;
    // Blank lines between blocks belong to no description.
    size_t last = end;
    while (last > i + 1 && lines[last - 1].text.empty()) --last;
    ParseBlock(lines, i, last, records);
    i = end;
  }
  return records;
}

std::vector<DictionaryRecord> ReadDictionaryFile() {
  std::ifstream in(platform::ResolvePath(kFileName), std::ios::binary | std::ios::ate);
  // Opening at the end makes tellg the file size; a failed open gives -1, so the text is empty and
  // every record is empty.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  in.seekg(0);
  if (size > 0 && !in.read(text.data(), size)) {
    ReportError(std::string(kFileName) + " : 读取失败");
    text.clear();
  }
  return ParseDictionaryText(text);
}

std::vector<DictionaryRecord> LoadDictionaryPage(const std::vector<DictionaryRecord>& all,
                                                 int page) {
  const auto first = all.begin() + DictionaryPageStart(page);
  // The page must be 0 .. 9, and `all` must hold every entry's record for the slice to stay inside
  // it.
  return {first, first + kDictionaryPageSizes[static_cast<size_t>(page)]};
}

}  // namespace nivar::screens
