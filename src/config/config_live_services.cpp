// The configuration window's services through the sound, save, graphics and core interfaces.
#include "config/config_live_services.h"

#include <algorithm>
#include <cstring>

#include "core/config.h"
#include "core/report.h"
#include "core/shared_value.h"
#include "graphics/transition.h"
#include "platform/clock.h"
#include "save/global_block.h"
#include "save/save_files.h"

namespace nivar::config {

ConfigValues LiveConfigServices::LoadSettings() {
  return LoadLiveConfig();
}

void LiveConfigServices::StoreSettings(const ConfigValues& values) {
  StoreLiveConfig(values);
}

void LiveConfigServices::StorePage(int32_t page) {
  StoreShared(save::Global().configPage, std::clamp(page, 0, kConfigPages - 1));
}

void LiveConfigServices::ResetSettings() {
  ResetLiveConfig();
}

// Each time is raised to at least 1 and written twice, into the live settings and into the global
// save block, so the running engine and the next save both see the same value.
void LiveConfigServices::StoreTransitionTimes(const int32_t (&times)[kTransitionTimeCount]) {
  for (int i = 0; i < kTransitionTimeCount; ++i) {
    const int32_t value = std::max(times[i], int32_t{1});
    StoreShared(Settings().transitionTimes[i], value);
    StoreShared(save::Global().transitionTimes[i], value);
  }
}

void LiveConfigServices::SetChannelVolume(int channel, int volume) {
  sound::SetChannelVolume(channel, volume);
}

void LiveConfigServices::SoundCommand(const std::string& name, int command, int channel, int stream,
                                      int volume) {
  // The fifth argument is passed as 0, and the volume is held to 0..100 so a bar value from any
  // caller cannot leave the sound layer's range.
  sound::SoundCommand(name, command, channel, stream, 0, std::clamp(volume, 0, 100));
}

sound::ChannelRecords LiveConfigServices::ChannelRecords() {
  return sound::ReadChannelRecords();
}

void LiveConfigServices::WriteChannelRecords(const sound::ChannelRecords& records) {
  sound::WriteChannelRecords(records);
}

bool LiveConfigServices::CanSwitchDisplay() {
  // An unset shell function compares false, so the call answers false instead of invoking an empty
  // std::function; the same pattern guards every shell hook below.
  return canSwitchDisplay && canSwitchDisplay();
}

bool LiveConfigServices::IsFullScreen() {
  return isFullScreen && isFullScreen();
}

void LiveConfigServices::ToggleFullScreen() {
  if (toggleFullScreen) toggleFullScreen();
}

void LiveConfigServices::ApplyCursorKind() {
  if (applyCursorKind) applyCursorKind();
}

void LiveConfigServices::DeleteAllSlotSaves() {
  save::DeleteAllSlotSaves();
}

void LiveConfigServices::MeasureAllTransitions() {
  // After the measurement, whatever the live settings hold for each transition is copied into the
  // global save block, keeping the two stores in step the way StoreTransitionTimes does.
  graphics::MeasureTransitionTimes();
  for (int i = 0; i < kTransitionTimeCount; ++i)
    StoreShared(save::Global().transitionTimes[i], LoadShared(Settings().transitionTimes[i]));
}

int32_t LiveConfigServices::MeasureTransition(int which) {
  return graphics::MeasureTransitionTime(which);
}

bool LiveConfigServices::InternetAvailable() {
  return internetAvailable && internetAvailable();
}

void LiveConfigServices::OpenUrl(const std::string& url) {
  if (openUrl) openUrl(url);
}

std::string LiveConfigServices::ReadConfigString(std::string_view section, std::string_view key) {
  return nivar::ReadConfigString(section, key, "");
}

void LiveConfigServices::ReportError(std::string_view text) {
  nivar::ReportError(text);
}

platform::ProcessorRecord LiveConfigServices::Processor() {
  return save::Global().processor;
}

std::string LiveConfigServices::OsText() {
  const char* text = save::Global().osText;
  // strnlen stops at kOsTextSize, so a text that fills the block without a terminating NUL is
  // still read within bounds.
  return std::string(text, strnlen(text, save::kOsTextSize));
}

uint32_t LiveConfigServices::TickMs() {
  return platform::TickMs();
}

}  // namespace nivar::config
