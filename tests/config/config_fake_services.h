// A ConfigServices that keeps the stored settings in memory and records every call as a line.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "config/config_services.h"

namespace nivar::config::testing {

// Fresh-block defaults, page 0, sound on, every voice box on, no measured times.
ConfigValues SampleValues();

// Every override appends a short line to calls, except LoadSettings, ChannelRecords,
// CanSwitchDisplay, IsFullScreen, Processor, OsText and TickMs. Tests set the public fields to
// choose what each query returns, then inspect calls and stored.
class FakeServices final : public ConfigServices {
 public:
  // What LoadSettings returns; StoreSettings, StorePage, ResetSettings and StoreTransitionTimes
  // update it.
  ConfigValues stored = SampleValues();
  sound::ChannelRecords records{};
  std::vector<std::string> calls;
  bool canSwitch = true;
  bool fullScreenNow = false;
  // InternetAvailable answers from this list in order, counting each call; once the list runs out
  // it answers false.
  std::vector<bool> internetAnswers;  // one per check, then false
  std::map<std::string, std::string> ini;
  // An index outside this list makes MeasureTransition answer 0.
  std::vector<int32_t> measured;  // answers to MeasureTransition, by which 0..11
  platform::ProcessorRecord processor{};
  std::string osText;
  // Fixed unless a test changes it; TickMs returns it unchanged.
  uint32_t now = 1000;

  // The calls so far, forgotten.
  std::vector<std::string> Take();
  void RecordLoop(int channel, const char* name, int stream);

  ConfigValues LoadSettings() override { return stored; }
  void StoreSettings(const ConfigValues& values) override;
  void StorePage(int32_t page) override;
  void ResetSettings() override;
  void StoreTransitionTimes(const int32_t (&times)[kTransitionTimeCount]) override;
  void SetChannelVolume(int channel, int volume) override;
  void SoundCommand(const std::string& name, int command, int channel, int stream,
                    int volume) override;
  sound::ChannelRecords ChannelRecords() override { return records; }
  void WriteChannelRecords(const sound::ChannelRecords& r) override;
  bool CanSwitchDisplay() override { return canSwitch; }
  bool IsFullScreen() override { return fullScreenNow; }
  void ToggleFullScreen() override;
  void ApplyCursorKind() override { calls.push_back("cursor"); }
  void DeleteAllSlotSaves() override { calls.push_back("delete saves"); }
  void MeasureAllTransitions() override { calls.push_back("measure all"); }
  int32_t MeasureTransition(int which) override;
  bool InternetAvailable() override;
  void OpenUrl(const std::string& url) override { calls.push_back("open " + url); }
  std::string ReadConfigString(std::string_view section, std::string_view key) override;
  void ReportError(std::string_view text) override {
    calls.push_back("error " + std::string(text));
  }
  platform::ProcessorRecord Processor() override { return processor; }
  std::string OsText() override { return osText; }
  uint32_t TickMs() override { return now; }

 private:
  size_t internetChecks_ = 0;
};

inline ConfigValues SampleValues() {
  ConfigValues v = DefaultConfigValues(ConfigValues{}, {2400.0f, true, 2, 3});
  return v;
}

inline std::vector<std::string> FakeServices::Take() {
  // Swapping leaves calls empty for the next stretch of the test.
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}

inline void FakeServices::RecordLoop(int channel, const char* name, int stream) {
  // Copies at most kRecordNameSize - 1 bytes, so the last byte keeps its earlier value, zero from
  // records{} unless replaced.
  std::strncpy(records.names[channel], name, sound::kRecordNameSize - 1);
  records.commands[channel] = sound::kPlayLooped;
  records.streams[channel] = stream;
}

inline void FakeServices::StoreSettings(const ConfigValues& values) {
  stored = values;
  calls.push_back("store");
}

inline void FakeServices::StorePage(int32_t page) {
  // Only configPage changes; the other stored values stay as they were.
  stored.configPage = page;
  calls.push_back("page " + std::to_string(page));
}

inline void FakeServices::ResetSettings() {
  // Rebuilds from the current stored values with the same arguments SampleValues uses.
  stored = DefaultConfigValues(stored, {2400.0f, true, 2, 3});
  calls.push_back("reset");
}

inline void FakeServices::StoreTransitionTimes(const int32_t (&times)[kTransitionTimeCount]) {
  std::copy(std::begin(times), std::end(times), stored.transitionTimes);
  calls.push_back("times");
}

inline void FakeServices::SetChannelVolume(int channel, int volume) {
  calls.push_back("volume " + std::to_string(channel) + " " + std::to_string(volume));
}

inline void FakeServices::SoundCommand(const std::string& name, int command, int channel,
                                       int stream, int volume) {
  calls.push_back("sound " + name + " " + std::to_string(command) + " " + std::to_string(channel) +
                  " " + std::to_string(stream) + " " + std::to_string(volume));
  // As the sound subsystem does: a stop on channels 0..5 is recorded.
  if (channel < sound::kRecordedChannels) records.commands[channel] = static_cast<uint8_t>(command);
}

inline void FakeServices::WriteChannelRecords(const sound::ChannelRecords& r) {
  records = r;
  calls.push_back("records");
}

inline void FakeServices::ToggleFullScreen() {
  fullScreenNow = !fullScreenNow;
  calls.push_back("toggle");
}

inline int32_t FakeServices::MeasureTransition(int which) {
  calls.push_back("measure " + std::to_string(which));
  return static_cast<size_t>(which) < measured.size() ? measured[static_cast<size_t>(which)] : 0;
}

inline bool FakeServices::InternetAvailable() {
  calls.push_back("internet?");
  const size_t n = internetChecks_++;
  return n < internetAnswers.size() && internetAnswers[n];
}

inline std::string FakeServices::ReadConfigString(std::string_view section, std::string_view key) {
  calls.push_back("ini " + std::string(section) + " " + std::string(key));
  // Looks up by key alone; the section is only recorded in calls, and a missing key gives an empty
  // string.
  const auto it = ini.find(std::string(key));
  return it == ini.end() ? std::string() : it->second;
}

}  // namespace nivar::config::testing
