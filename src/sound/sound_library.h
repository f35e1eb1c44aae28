// The engine's hold on the sound-output library: the loaded module and the entry points it
// handed out.
#pragma once

#include <array>
#include <string>

#include "platform/dynamic_library.h"
#include "soundlib/sound_api.h"

namespace nivar::sound {

struct SoundLibrary {
  platform::DynamicLibrary module;
  std::array<soundlib::AnyFn, soundlib::kSlotCount> table{};

  template <typename Fn>
  Fn Slot(soundlib::Slot slot) const {
    return reinterpret_cast<Fn>(table[slot]);
  }
  bool bound() const { return table[soundlib::kSlotOpen] != nullptr; }
};

// The library named by "SystemState"/"SoundLibrary", else "libnivar-sound.so" beside the
// program. A relative setting is taken from the current folder.
std::string SoundLibraryPath();

// Loads the library, lets it fill the table, opens the output (slot 1) and sets output mode 1
// (slot 22, when offered). Each failure is reported with its message, leaves `library` unloaded
// and returns false.
bool BindSoundLibrary(const std::string& path, void* window, int operationMode,
                      SoundLibrary* library);

// Slot 2, then unloads. Nothing may call into the table afterwards.
void ReleaseSoundLibrary(SoundLibrary* library);

}  // namespace nivar::sound
