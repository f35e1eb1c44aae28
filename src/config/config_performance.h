// The performance set-up: the question whether to measure the transition times automatically or
// set them by hand, and the manual table of the eleven times with a measure button each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_services.h"

namespace nivar::config {

inline constexpr std::string_view kPerformanceQuestion =
    "将重新获取性能设定。\n确定吗？（此操作需要数秒）\n\n若同时运行了游戏以外的程序，\n"
    "可能无法得到最佳结果。请先关闭所有\n其他程序后再按下确定。";

// The manual table's rows, in the order of the transition times.
inline constexpr std::array<std::string_view, kTransitionTimeCount> kTransitionTimeNames = {
    "FadeTime",     "WipeTime",    "DitherTime",  "Blind1Time", "Blind2Time", "Curtain1Time",
    "Curtain2Time", "Scroll1Time", "Scroll2Time", "MozaicTime", "FlashTime"};

class PerformanceSetup {
 public:
  enum class Stage { kClosed, kChoosing, kManual };

  explicit PerformanceSetup(ConfigServices& services) : services_(services) {}

  Stage stage() const { return stage_; }

  // The question with its two answers (automatic, manual).
  void Choose() { stage_ = Stage::kChoosing; }
  // Measures and stores all eleven times; the set-up is then closed.
  void RunAutomatic();
  // The manual table, filled with the stored times.
  void OpenManual();

  // Rows 0..10 of the manual table: the edit field's text.
  const std::string& ManualText(int row) const { return texts_[static_cast<size_t>(row)]; }
  void SetManualText(int row, std::string_view text);
  void MeasureRow(int row);
  void Initialise();
  // "終了": the table's values stored (below 1 as 1) and the set-up closed.
  void CloseManual();

  // The set-up's words after "perf": auto, manual (while choosing); measure N, set N TEXT, init,
  // close (in the manual table; N 1..11). False with a message for anything else.
  bool Command(const std::vector<std::string>& words, std::string* error);

  // An edit field's value as stored: the leading decimal number, at least 1.
  static int32_t ManualValue(std::string_view text);

 private:
  ConfigServices& services_;
  Stage stage_ = Stage::kClosed;
  std::array<std::string, kTransitionTimeCount> texts_;
};

}  // namespace nivar::config
