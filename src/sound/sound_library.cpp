/*
 * Binds the sound-output library. SoundLibraryPath picks the configured path or the default name
 * beside the program. BindSoundLibrary loads the module, lets its getter fill the entry table,
 * checks the required slots, then opens output. Unbind clears the table and closes the module,
 * which also makes bound() false because bound() reads the open slot.
 */
#include "sound/sound_library.h"

#include "platform/dynamic_library.h"
#include "core/config.h"
#include "core/report.h"

namespace nivar::sound {
namespace {

using namespace soundlib;

constexpr const char* kDefaultLibraryName = "libnivar-sound.so";

// Slots the engine calls without checking; a library that leaves one empty cannot be used.
constexpr Slot kRequiredSlots[] = {kSlotOpen,     kSlotClose,      kSlotLoad,     kSlotStop,
                                   kSlotPlay,     kSlotPlayLooped, kSlotPause,    kSlotFadeOutEnd,
                                   kSlotSetLevel, kSlotIsSounding, kSlotLengthMs, kSlotIsPlaying};

void Unbind(SoundLibrary* library) {
  library->table.fill(nullptr);
  library->module.Close();
}

}  // namespace

std::string SoundLibraryPath() {
  std::string configured = ReadConfigString("SystemState", "SoundLibrary", "");
  if (!configured.empty()) return configured;
  std::string folder = platform::ExecutableFolder();
  return folder.empty() ? kDefaultLibraryName : folder + "/" + kDefaultLibraryName;
}

bool BindSoundLibrary(const std::string& path, void* window, int operationMode,
                      SoundLibrary* library) {
  // Clearing first means a failed bind never leaves an earlier binding's entries behind.
  Unbind(library);
  if (!library->module.Open(path)) {
    ReportError("NIVAR.DLL读取错误\n将强制结束");
    return false;
  }
  auto getFunction = reinterpret_cast<GetFunctionFn>(library->module.Symbol(kGetFunctionName));
  if (getFunction) getFunction(library->table.data());
  bool complete = getFunction != nullptr;
  for (Slot slot : kRequiredSlots) complete = complete && library->table[slot] != nullptr;
  if (!complete) {
    ReportError("NIVAR.DLL地址获取失败");
    Unbind(library);
    return false;
  }
  if (library->Slot<OpenFn>(kSlotOpen)(window, 44100, 16, 2, kChannelCount, operationMode) == 0) {
    ReportError("NIVAR.DLL初始化失败");
    Unbind(library);
    return false;
  }
  // The output-mode slot is optional; when it exists and fails, the output already opened is
  // closed before unloading.
  if (library->table[kSlotSetOutputMode] &&
      library->Slot<SetOutputModeFn>(kSlotSetOutputMode)(1) == 0) {
    ReportError("Sound强调模式设定失败");
    library->Slot<CloseFn>(kSlotClose)();
    Unbind(library);
    return false;
  }
  return true;
}

void ReleaseSoundLibrary(SoundLibrary* library) {
  // Close runs only for a bound library; unloading happens either way.
  if (library->bound()) library->Slot<CloseFn>(kSlotClose)();
  Unbind(library);
}

}  // namespace nivar::sound
