// The game's sound channels 0 to 6: playing, looping, pausing, stopping and fading sounds, with
// each channel's record of what it was last told, which saves keep and the screens play again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/input_state.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "script/instruction_table.h"
#include "script/script_report.h"
#include "script/story_state.h"
#include "sound/sound.h"
#include "sound/sound_state.h"

namespace nivar::script {
namespace {

constexpr int32_t kModeCount = 7;  // PlayWave's modes 0 to 6
constexpr int kLastMusicChannel = 1;
constexpr int kFirstEffectChannel = 2, kLastEffectChannel = 5;

bool ChannelOk(const char* instruction, int32_t channel) {
  if (channel >= 0 && channel < sound::kGameChannels) return true;
  ReportError(std::string(instruction) + "的声道数不合法");
  return false;
}

int ChannelVolume(int channel) {
  const UserSettings& u = Settings();
  const int32_t volume = channel <= kLastMusicChannel    ? u.musicVolume
                         : channel <= kLastEffectChannel ? u.effectVolume
                                                         : u.voiceVolume;
  return std::clamp(volume, 0, 100);
}

bool Hurrying() {
  return IsControlDown() != 0 || LoadShared(SkipFlg()) == 1 || LoadShared(SuperSkipFlg()) == 1;
}

// Modes 0 to 6 are commands 1 to 7; while the player hurries the text on, fades happen at once.
uint8_t StateForMode(int32_t mode) {
  if (Hurrying()) {
    switch (mode) {
      case 4:
        return sound::kStopChannel;
      case 5:
        return sound::kPlayOnce;
      case 6:
        return sound::kPlayLooped;
      default:
        break;
    }
  }
  return static_cast<uint8_t>(mode + 1);
}

// A fade is recorded as what it ends in.
uint8_t Settled(uint8_t state) {
  switch (state) {
    case sound::kFadeOut:
      return sound::kStopChannel;
    case sound::kFadeInOnce:
      return sound::kPlayOnce;
    case sound::kFadeInLooped:
      return sound::kPlayLooped;
    default:
      return state;
  }
}

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte by byte with ASCII letters folded, trail bytes of two-byte characters included, as sound
// names have always been compared.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

// Super skip passes over the effects that would only sound once.
bool DroppedWhileSuperSkipping(uint8_t state, int channel) {
  return LoadShared(SuperSkipFlg()) == 1 && state == sound::kPlayOnce &&
         channel >= kFirstEffectChannel && channel <= kLastEffectChannel;
}

// Arguments: name, mode, channel, stream, position. A bad channel, mode or name changes nothing:
// the record keeps describing what the channel really plays.
Step PlayWave(Interp&, const Args& a) {
  const int32_t channel = a.Int(2);
  if (!ChannelOk("PlayWave", channel)) return Step::kNext;
  const int32_t mode = a.Int(1);
  if (mode < 0 || mode >= kModeCount) {
    ReportError("PlayWave指令 : 模式不合法 : " + std::to_string(mode));
    return Step::kNext;
  }
  const std::string_view name = a.Text(0).value_or("");
  // A longer name would be cut in the record, and a restored game could not play it again.
  if (name.size() >= sound::kRecordNameSize) {
    ReportError("PlayWave指令 : 声音名称超过" + std::to_string(sound::kRecordNameSize - 1) +
                "字节 : " + Utf8(name));
    return Step::kNext;
  }
  const int32_t stream = a.Int(3);
  const sound::ChannelRecord old = sound::ReadChannelRecord(channel);
  const uint8_t state = StateForMode(mode);
  const bool unchanged =
      state == old.command && SameName(name, {old.name, strnlen(old.name, sizeof old.name)});
  if (!unchanged && sound::Sound().soundEnabled.load() != 0 &&
      !DroppedWhileSuperSkipping(state, channel)) {
    sound::SoundCommand(name, state, channel, stream, a.Int(4), ChannelVolume(channel));
  }
  sound::ChannelRecord record{};
  std::memcpy(record.name, name.data(), name.size());
  record.command = Settled(state);
  record.stream = stream;
  sound::WriteChannelRecord(channel, record);
  return Step::kNext;
}

Step StopWave(Interp&, const Args& a) {
  const int32_t channel = a.Int(0);
  if (!ChannelOk("StopWave", channel)) return Step::kNext;
  sound::SoundCommand("0", sound::kStopChannel, channel, 0, 0, ChannelVolume(kVoiceChannel));
  sound::ChannelRecord record = sound::ReadChannelRecord(channel);
  record.command = sound::kStopChannel;
  sound::WriteChannelRecord(channel, record);
  return Step::kNext;
}

const InstructionRegistrar kSounds{{
    {100, "PlayWave", "tiiii", &PlayWave},
    {101, "StopWave", "i", &StopWave},
}};

}  // namespace
}  // namespace nivar::script
