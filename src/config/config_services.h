// Everything the configuration window reaches outside its own rules: the stored settings, the
// sound channels, the display, the saves, the transition measurements, links and the computer's
// description. The live implementation does the real work; tests record the calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_values.h"
#include "platform/processor.h"
#include "sound/sound.h"

namespace nivar::config {

class ConfigServices {
 public:
  virtual ~ConfigServices() = default;

  // The stored settings (config_values.h does the live reading and writing).
  virtual ConfigValues LoadSettings() = 0;
  virtual void StoreSettings(const ConfigValues& values) = 0;
  virtual void StorePage(int32_t page) = 0;
  virtual void ResetSettings() = 0;
  virtual void StoreTransitionTimes(const int32_t (&times)[kTransitionTimeCount]) = 0;

  // Sound: a channel's volume at once, one command of the sound subsystem, the game's channel
  // records (what channels 0 to 5 were last told).
  virtual void SetChannelVolume(int channel, int volume) = 0;
  virtual void SoundCommand(const std::string& name, int command, int channel, int stream,
                            int volume) = 0;
  virtual sound::ChannelRecords ChannelRecords() = 0;
  virtual void WriteChannelRecords(const sound::ChannelRecords& records) = 0;

  // The main window: whether its display mode allows switching, whether it is full screen now,
  // the switch itself, and making the stored cursor kind its cursor.
  virtual bool CanSwitchDisplay() = 0;
  virtual bool IsFullScreen() = 0;
  virtual void ToggleFullScreen() = 0;
  virtual void ApplyCursorKind() = 0;

  virtual void DeleteAllSlotSaves() = 0;

  // All eleven transition times measured and stored; one of them (1..11) measured and returned;
  // 0 prepares the measurement only.
  virtual void MeasureAllTransitions() = 0;
  virtual int32_t MeasureTransition(int which) = 0;

  virtual bool InternetAvailable() = 0;
  virtual void OpenUrl(const std::string& url) = 0;  // UTF-8
  virtual std::string ReadConfigString(std::string_view section, std::string_view key) = 0;
  virtual void ReportError(std::string_view text) = 0;  // UTF-8

  virtual platform::ProcessorRecord Processor() = 0;
  virtual std::string OsText() = 0;  // GBK
  virtual uint32_t TickMs() = 0;
};

}  // namespace nivar::config
