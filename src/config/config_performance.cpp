// The performance set-up's steps over the measurement services.
#include "config/config_performance.h"

#include <algorithm>

#include "core/config.h"

namespace nivar::config {
namespace {

std::string Shown(int32_t value) {
  // Times below 1 are shown as 1, matching the floor that ManualValue and StoreTransitionTimes
  // apply.
  return std::to_string(std::max(value, int32_t{1}));
}

// A row number 1..11 from a word; -1 otherwise.
int RowOf(const std::string& word) {
  // At most two digits, so stoi cannot overflow; "01" is accepted as row 1, while "0" and "12"
  // give -1.
  if (word.empty() || word.size() > 2 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  const int n = std::stoi(word);
  // Rows are numbered 1..11 in commands and stored 0-based.
  return n >= 1 && n <= kTransitionTimeCount ? n - 1 : -1;
}

}  // namespace

void PerformanceSetup::RunAutomatic() {
  // The stage is set to closed before measuring, so the set-up counts as closed once this returns.
  stage_ = Stage::kClosed;
  services_.MeasureAllTransitions();
}

void PerformanceSetup::OpenManual() {
  const ConfigValues stored = services_.LoadSettings();
  for (int i = 0; i < kTransitionTimeCount; ++i)
    texts_[static_cast<size_t>(i)] = Shown(stored.transitionTimes[i]);
  stage_ = Stage::kManual;
}

void PerformanceSetup::SetManualText(int row, std::string_view text) {
  if (row < 0 || row >= kTransitionTimeCount) return;
  texts_[static_cast<size_t>(row)] = std::string(text);
}

void PerformanceSetup::MeasureRow(int row) {
  if (row < 0 || row >= kTransitionTimeCount) return;
  // Row N is measured as transition N + 1; transition 0 is the one Initialise measures, and its
  // result is not shown.
  texts_[static_cast<size_t>(row)] = Shown(services_.MeasureTransition(row + 1));
}

void PerformanceSetup::Initialise() {
  services_.MeasureTransition(0);
}

// Each text is floored at 1 by ManualValue, so blank or non-numeric fields still give a positive
// time.
void PerformanceSetup::CloseManual() {
  int32_t times[kTransitionTimeCount];
  for (int i = 0; i < kTransitionTimeCount; ++i)
    times[i] = ManualValue(texts_[static_cast<size_t>(i)]);
  services_.StoreTransitionTimes(times);
  stage_ = Stage::kClosed;
}

int32_t PerformanceSetup::ManualValue(std::string_view text) {
  return std::max(ini::ParseInt(text), int32_t{1});
}

bool PerformanceSetup::Command(const std::vector<std::string>& words, std::string* error) {
  const std::string verb = words.empty() ? std::string() : words[0];
  if (stage_ == Stage::kChoosing && words.size() == 1 && (verb == "auto" || verb == "manual")) {
    if (verb == "auto")
      RunAutomatic();
    else
      OpenManual();
    return true;
  }
  if (stage_ == Stage::kManual) {
    if (words.size() == 1 && verb == "init") {
      Initialise();
      return true;
    }
    if (words.size() == 1 && verb == "close") {
      CloseManual();
      return true;
    }
    // The row word is parsed only when a second word exists; -1 rules out measure and set below.
    const int row = words.size() >= 2 ? RowOf(words[1]) : -1;
    if (row >= 0 && words.size() == 2 && verb == "measure") {
      MeasureRow(row);
      return true;
    }
    if (row >= 0 && words.size() <= 3 && verb == "set") {
      // "set N" with no value clears row N's text, which CloseManual later turns into at least 1.
      SetManualText(row, words.size() == 3 ? words[2] : std::string());
      return true;
    }
  }
  // The message lists only the words the current stage accepts.
  const char* expected = stage_ == Stage::kChoosing ? "auto or manual"
                         : stage_ == Stage::kManual ? "measure N, set N VALUE, init or close"
                                                    : "nothing: the performance set-up is closed";
  *error = "perf: unknown words (expected " + std::string(expected) + ")";
  return false;
}

}  // namespace nivar::config
