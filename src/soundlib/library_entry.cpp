// The library's entry points: the one export and the slots it hands out.
#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "soundlib/audio_output.h"
#include "soundlib/mixer.h"
#include "soundlib/sound_api.h"
#include "soundlib/wave_format.h"

namespace nivar::soundlib {
namespace {

constexpr int kOutputMode = 1;  // plain stereo; the only mode this library offers

// open is atomic so the channel entry points can test it without openClose, while Open and Close
// change it only under openClose.
struct LibraryState {
  std::mutex openClose;  // serialises slots 1 and 2
  std::atomic<bool> open{false};
  Mixer mixer{kChannelCount};
  AudioOutput output;
};

LibraryState& Library() {
  static LibraryState state;
  return state;
}

// Every channel entry point passes this gate: before a successful Open, after Close, or for a
// channel outside 0 to kChannelCount-1 it answers 0.
bool Ready(int channel) {
  return Library().open.load() && channel >= 0 && channel < kChannelCount;
}

// Accepts only the mixer's own format: 44100 Hz, 16 bits, 2 channels and exactly kChannelCount
// channels; the window and mode arguments are ignored, and an Open while already open returns 0.
int Open(void*, int rate, int bits, int channels, int channelCount, int) {
  LibraryState& lib = Library();
  std::lock_guard lock(lib.openClose);
  if (lib.open.load()) return 0;
  if (rate != static_cast<int>(kOutputRate) || bits != 16 || channels != 2 ||
      channelCount != kChannelCount) {
    return 0;
  }
  if (!lib.output.Open(&lib.mixer)) return 0;
  lib.open.store(true);
  return 1;
}

void Close() {
  LibraryState& lib = Library();
  std::lock_guard lock(lib.openClose);
  // open drops first so new channel calls are refused; once output.Close returns no Render runs,
  // so the channels are emptied with nothing mixing them.
  lib.open.store(false);
  lib.output.Close();
  for (int ch = 0; ch < kChannelCount; ++ch) lib.mixer.Unload(ch);
}

// Opens at the end so tellg gives the size, then rewinds and reads it all; false when the open,
// the size or the read fails.
bool ReadWholeFile(const char* fileName, std::vector<uint8_t>* bytes) {
  std::ifstream in(platform::ResolvePath(fileName), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

int Load(int channel, const char* fileName, const void* image, int stream) {
  if (!Ready(channel)) return 0;
  Mixer& mixer = Library().mixer;
  // The channel is emptied before anything is parsed, so a failed load leaves it silent rather
  // than holding the previous sound.
  mixer.Unload(channel);
  WaveInfo wave;
  std::vector<uint8_t> file;
  if (image) {
    auto* bytes = static_cast<const uint8_t*>(image);
    // The image carries no separate length: its RIFF header is the only bound there is.
    if (!ParseWave(bytes, RiffImageSize(bytes), &wave)) return 0;
  } else if (fileName && stream != 0) {
    // The WaveInfo points into the local `file`; this holds because mixer.Load copies the samples
    // before `file` goes out of scope.
    if (!ReadWholeFile(fileName, &file) || !ParseWave(file.data(), file.size(), &wave)) return 0;
  } else {
    // Neither an image nor a file name with a non-zero stream value: nothing to load.
    return 0;
  }
  return mixer.Load(channel, wave) ? 1 : 0;
}

int Stop(int channel) {
  return Ready(channel) && Library().mixer.Stop(channel) ? 1 : 0;
}

// The loop argument is ignored: this slot never loops and the PlayLooped slot always does.
int Play(int channel, int, int position) {
  return Ready(channel) && Library().mixer.Play(channel, false, position) ? 1 : 0;
}

int PlayLooped(int channel, int, int position, int) {
  return Ready(channel) && Library().mixer.Play(channel, true, position) ? 1 : 0;
}

int Pause(int channel) {
  return Ready(channel) && Library().mixer.TogglePause(channel) ? 1 : 0;
}

// The engine stops the channel right after; silencing first keeps the cut from clicking.
int FadeOutEnd(int channel) {
  return Ready(channel) && Library().mixer.SetLevel(channel, kSilentLevel) ? 1 : 0;
}

int SetLevel(int channel, int level) {
  return Ready(channel) && Library().mixer.SetLevel(channel, level) ? 1 : 0;
}

int IsSounding(int channel) {
  return Ready(channel) && Library().mixer.IsSounding(channel) ? 1 : 0;
}

int LengthMs(int channel) {
  return Ready(channel) ? Library().mixer.LengthMs(channel) : 0;
}

int IsPlaying(int channel) {
  return Ready(channel) && Library().mixer.IsPlaying(channel) ? 1 : 0;
}

// Only mode 1 is accepted, and only while open; the mixer is not touched.
int SetOutputMode(int mode) {
  return Library().open.load() && mode == kOutputMode ? 1 : 0;
}

// Casts an entry point to the table's generic pointer type; callers cast it back to the slot's
// type before calling.
template <typename Fn>
AnyFn Entry(Fn fn) {
  return reinterpret_cast<AnyFn>(fn);
}

}  // namespace
}  // namespace nivar::soundlib

// The one exported symbol, found by kGetFunctionName; it writes only the slots listed here and
// leaves every other table entry as the caller left it.
extern "C" __attribute__((visibility("default"))) void NVAR_GetFunction(
    nivar::soundlib::AnyFn* table) {
  using namespace nivar::soundlib;
  table[kSlotOpen] = Entry(&Open);
  table[kSlotClose] = Entry(&Close);
  table[kSlotLoad] = Entry(&Load);
  table[kSlotStop] = Entry(&Stop);
  table[kSlotPlay] = Entry(&Play);
  table[kSlotPlayLooped] = Entry(&PlayLooped);
  table[kSlotPause] = Entry(&Pause);
  table[kSlotFadeOutEnd] = Entry(&FadeOutEnd);
  table[kSlotSetLevel] = Entry(&SetLevel);
  table[kSlotIsSounding] = Entry(&IsSounding);
  table[kSlotLengthMs] = Entry(&LengthMs);
  table[kSlotIsPlaying] = Entry(&IsPlaying);
  table[kSlotSetOutputMode] = Entry(&SetOutputMode);
}
