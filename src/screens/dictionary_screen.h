// The dictionary screen: the story's terms page by page, unseen ones as "？？？", new marks on
// those seen but not yet opened, and the chosen entry's title, description and picture. The
// seen states live in the global block, so they outlast a play-through.
#pragma once

#include <cstdint>

namespace nivar::screens {

// The scroll bar of a page with more than eleven entries, in pixels along its track.
struct DictionaryScroll {
  int32_t thumb;  // the thumb's length
  int32_t step;   // pixels per row
};
inline constexpr int32_t kDictionaryRows = 11;
inline constexpr int32_t kDictionaryTrackX = 286, kDictionaryTrackTop = 200;
inline constexpr int32_t kDictionaryTrackLength = 332;
DictionaryScroll DictionaryScrollOf(int32_t count);
// The thumb's position for the first visible row.
int32_t DictionaryThumbPosition(const DictionaryScroll& scroll, int32_t count, int32_t firstRow);

// Entry `entry` (0 .. 241) seen: a new entry counts once; the screen opens at it next. Other
// numbers are reported and change nothing.
void MarkDictionaryEntry(int32_t entry);

// Shows the dictionary at `entry` (-1 the first entry). 1 when the player closed it, 0 when the
// quit flag ended it.
int32_t DictionaryScreen(int32_t entry);

// Registers the screen (code 16) and the mark of instruction 147.
void StartDictionaryScreen();

}  // namespace nivar::screens
