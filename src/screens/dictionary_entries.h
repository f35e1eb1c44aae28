// The dictionary's entries: which page holds which entry, and the texts of a page read from the
// game's "Dictionary.txt".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace nivar::screens {

inline constexpr int kDictionaryPages = 10;
inline constexpr int kDictionaryPageMax = 46;
inline constexpr std::array<int32_t, kDictionaryPages> kDictionaryPageSizes = {38, 39, 36, 32, 15,
                                                                               46, 19, 9,  5,  3};

// The first entry of page p (0 .. 9).
int32_t DictionaryPageStart(int page);
// The page holding `entry` (0 .. 241).
int DictionaryPageOf(int32_t entry);

// One entry's texts, GBK, each zero-terminated.
struct DictionaryRecord {
  char title[30];         // as listed
  char shownTitle[250];   // above the description
  char description[512];  // lines joined with the layout's line breaks
};
static_assert(sizeof(DictionaryRecord) == 792);
static_assert(std::is_trivially_copyable_v<DictionaryRecord>);

// Parses the text of "Dictionary.txt": per entry a line "#<entry>", the listed title, the shown
// title, then description lines up to the next line starting with '#'. A block with a bad entry
// number, a missing title or a field too long for its record is reported with its line number
// and skipped. Entries without a block stay empty. The result has one record per entry.
std::vector<DictionaryRecord> ParseDictionaryText(std::string_view text);

// Every entry's record from "Dictionary.txt" in the game folder; an absent file gives empty
// records.
std::vector<DictionaryRecord> ReadDictionaryFile();
// The records of page p out of every entry's.
std::vector<DictionaryRecord> LoadDictionaryPage(const std::vector<DictionaryRecord>& all,
                                                 int page);

}  // namespace nivar::screens
