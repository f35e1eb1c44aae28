// The configuration window's services over the running engine. What belongs to the shell (the
// main window's display and cursor, the system's URL opener and network check) comes through
// functions the shell fills; unset ones answer "not possible" and do nothing.
#pragma once

#include <functional>
#include <string>

#include "config/config_services.h"

namespace nivar::config {

class LiveConfigServices final : public ConfigServices {
 public:
  std::function<bool()> canSwitchDisplay;  // the display mode allows the full-screen switch
  std::function<bool()> isFullScreen;
  std::function<void()> toggleFullScreen;
  std::function<void()> applyCursorKind;  // the stored kind made the window's cursor
  std::function<bool()> internetAvailable;
  std::function<void(const std::string& url)> openUrl;

  ConfigValues LoadSettings() override;
  void StoreSettings(const ConfigValues& values) override;
  void StorePage(int32_t page) override;
  void ResetSettings() override;
  void StoreTransitionTimes(const int32_t (&times)[kTransitionTimeCount]) override;
  void SetChannelVolume(int channel, int volume) override;
  void SoundCommand(const std::string& name, int command, int channel, int stream,
                    int volume) override;
  sound::ChannelRecords ChannelRecords() override;
  void WriteChannelRecords(const sound::ChannelRecords& records) override;
  bool CanSwitchDisplay() override;
  bool IsFullScreen() override;
  void ToggleFullScreen() override;
  void ApplyCursorKind() override;
  void DeleteAllSlotSaves() override;
  void MeasureAllTransitions() override;
  int32_t MeasureTransition(int which) override;
  bool InternetAvailable() override;
  void OpenUrl(const std::string& url) override;
  std::string ReadConfigString(std::string_view section, std::string_view key) override;
  void ReportError(std::string_view text) override;
  platform::ProcessorRecord Processor() override;
  std::string OsText() override;
  uint32_t TickMs() override;
};

}  // namespace nivar::config
