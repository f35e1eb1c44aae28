// The configuration window's rules, free of any drawing: the edited settings, the pages, every
// radio, box and bar with its range, the labels, the text sample, the sound preview, the
// confirmations, the links, the computer's description, and what OK and Cancel do. The view and
// the scripted "ui" commands both drive it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_performance.h"
#include "config/config_services.h"
#include "config/config_values.h"

namespace nivar::config {

inline constexpr int kBarMax = 100;
inline constexpr int kBarPage = 20;
inline constexpr std::string_view kTestSound = "w000136b";
inline constexpr int kSystemSoundChannel = 7;
inline constexpr std::string_view kNoInternet = "没有Internet环境";
inline constexpr std::string_view kVersionText = "NIVAR Ver 2.0";
inline constexpr std::string_view kTextTestString = "字符串测试";
inline constexpr int kTextTestSteps = 7;

enum class ScrollStep { kLineUp, kLineDown, kPageUp, kPageDown };

// A bar's value after an arrow (1) or page (20) step, within 0..100.
int32_t ScrollBar(int32_t value, ScrollStep step);
// "%.1f秒" of (100 - value) tenths of a second, "%d毫秒" of 100 - value.
std::string AutoSpeedLabel(int32_t value);
std::string SkipWaitLabel(int32_t value);

// The sound page's four bars, in the order of their "Test" buttons.
enum SoundBar : int { kMusicBar, kVoiceBar, kEffectBar, kMovieBar, kSoundBars };

struct Confirmation {
  enum class Action { kReset, kDeleteSaves, kAutoSetup, kManualSetup };
  std::string question;  // UTF-8
  std::string caption;
  Action action;
};

// One state of the text page's sample: what the box shows, and how long until the next state.
struct TextTestStep {
  std::string text;  // UTF-8
  uint32_t delayMs;  // 0 for the last
};

class ConfigModel {
 public:
  explicit ConfigModel(ConfigServices& services);

  const ConfigValues& values() const { return values_; }
  int Page() const { return page_; }
  bool Closed() const { return closed_; }
  PerformanceSetup& performance() { return performance_; }
  const std::optional<Confirmation>& pending() const { return pending_; }

  // Shows page 0..6 and stores it as the page to reopen on; false for others.
  bool SetPage(int page);
  // A radio, box or bar by its ConfigValues name ("voiceSwitches[N]" for the voice page); bars
  // take any value, clamped like a drag. False with a message, changing nothing, for unknown
  // names, controls shown disabled, and radio or box values out of range.
  bool Set(std::string_view name, int32_t value, std::string* error);
  bool Scroll(std::string_view name, ScrollStep step, std::string* error);

  void PressOk();
  void PressCancel();
  void PressReset();
  void PressDeleteSaves();
  void PressTextTest();
  void PressSoundTest(SoundBar bar);
  void PressAutoSetup();
  void PressManualSetup();
  void PressLink(int which);  // 0 the brand's page, 1 the company's
  // Answers the pending confirmation; nothing without one.
  void Answer(bool ok);

  std::vector<TextTestStep> TextTestSteps() const;
  // What the sample box shows now: empty before "Test", then the steps by the clock.
  std::string TextSample() const;

  int VoiceBoxes() const { return VoiceBoxCount(values_.voiceCount); }

  // The environment page's four lines (UTF-8).
  std::string ProcessorText() const;
  std::string MemoryText() const;
  std::string ExtensionsText() const;
  std::string OsText() const;

  // One scripted "ui" line without its "ui": page N; set NAME VALUE; scroll NAME
  // line+|line-|page+|page-; press BUTTON; answer ok|cancel; perf ... (PerformanceSetup).
  // False with a message, changing nothing, for anything the window would not accept now.
  bool Command(const std::vector<std::string>& words, std::string* error);

 private:
  bool Press(std::string_view button, std::string* error);
  void Preview(std::string_view name);
  void RestoreVolumes(const ConfigValues& stored);
  void StopGameChannelsKeepingRecords();
  void RestartLoopedChannels(const ConfigValues& stored);

  ConfigServices& services_;
  ConfigValues values_;
  ConfigValues opened_;  // as stored when the window opened
  int page_ = 0;
  bool closed_ = false;
  std::optional<Confirmation> pending_;
  std::optional<uint32_t> textTestStart_;
  PerformanceSetup performance_;
};

}  // namespace nivar::config
