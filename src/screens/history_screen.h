// The history screen: the lines already shown, three at a time, read again from their script
// files by the positions the interpreter recorded, with a scroll bar and voice replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nivar::screens {

// What a history row shows of the statement at a recorded position.
struct HistoryRow {
  bool named = false;  // a name statement: the name plate and the formatted name
  std::string name;    // the speaker as written
  bool hasVoice = false;
  std::string voice;  // evaluated, as the name statement plays it
  std::string text;   // between the first pair of quotes
};

// Reads the statement at `position` of a body of `length` bytes (followed by a NUL). A position
// outside the body gives an empty row.
HistoryRow ReadHistoryRow(const uint8_t* body, size_t length, int64_t position);

// 1 when the player closed it (at once when the history is empty or switched off), 0 when the
// quit flag ended it.
int32_t HistoryScreen();

}  // namespace nivar::screens
