#include "shell/startup.h"

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "archive/archive_state.h"
#include "core/config.h"
#include "core/locks.h"
#include "core/report.h"
#include "graphics/compose.h"
#include "graphics/graphics_state.h"
#include "graphics/lookup_tables.h"
#include "movie/movie.h"
#include "platform/folders.h"
#include "platform/input_script.h"
#include "platform/instance_guard.h"
#include "platform/main_calls.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/processor.h"
#include "save/save_files.h"
#include "save/save_state.h"
#include "screens/screens.h"
#include "script/engine_state.h"
#include "script/hooks.h"
#include "script/script_system.h"
#include "script/window_messages.h"
#include "shell/cursors.h"
#include "shell/input_thread.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/shell_state.h"
#include "shell/tool_windows.h"
#include "sound/sound.h"
#include "text/font.h"

namespace nivar {
namespace {

// What steps 5 to 8 read and derive before the window exists.
struct StartSettings {
  std::string gameDataKey;
  std::string waveClass, cgClass, scriptClass;
  std::string waveFolder, cgFolder, scriptFolder;
  int32_t enableRegister = 0;
};

StartSettings ReadStartSettings() {
  StartSettings s;
  Shell().windowTitle = ReadConfigString("WindowState", "WindowTitle", kBuiltInTitle);
  s.gameDataKey = ReadConfigString("SystemState", "GameDataKey", "SOFTWARE\\QUENDRAL\\NIVAR");
  s.waveClass = ReadConfigString("SystemState", "WaveClassName", "WAVEPACK");
  s.cgClass = ReadConfigString("SystemState", "CGClassName", "CGPACK");
  s.scriptClass = ReadConfigString("SystemState", "ScriptClassName", "SCPACK");
  s.waveFolder = ReadConfigString("SystemState", "HD_WaveFolderName", "WAVE\\");
  s.cgFolder = ReadConfigString("SystemState", "HD_CGFolderName", "CG\\");
  s.scriptFolder = ReadConfigString("SystemState", "HD_ScriptFolderName", "Script\\");
  s.enableRegister = ReadConfigInt("SystemState", "EnableRegister", 0);
  return s;
}

// A processor without SSE only warns; Cancel ends the start.
bool ProcessorCheckPasses() {
  platform::ProcessorRecord record = platform::FillProcessorRecord(platform::RealProcessor());
  if (platform::RecordHasSse(record)) return true;
  platform::BoxAnswer answer =
      platform::ShowMessageBox("错误",
                               "此CPU未搭载SSE功能。未搭载SSE的CPU\n无法保证游戏正常运行。\n不属于"
                               "支持范围。\n\n继续请按确定。"
                               "\n结束请按取消。",
                               platform::BoxButtons::kOkCancel, platform::BoxIcon::kWarning);
  return answer == platform::BoxAnswer::kOk;
}

// The base folder is the current folder, or the recorded install folder made current. Paths
// below it are kept relative to the current folder, which nothing changes later, so they work
// whatever characters the folder's own path holds.
bool FixBaseFolder(const StartSettings& settings) {
  if (settings.enableRegister == 0) return true;
  std::optional<std::string> folder = platform::QueryInstallFolder(settings.gameDataKey);
  // A missing or empty record, or a folder that cannot be entered, all mean "not installed".
  if (!folder || !platform::ChangeDirectory(*folder)) {
    ReportError("游戏尚未安装");
    return false;
  }
  return true;
}

std::string AsFolder(std::string name) {
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name.push_back('\\');
  return name;
}

bool LoadInputScript(const std::string& path, std::optional<platform::InputScript>* script) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReportError("无法读取输入脚本 " + path);
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  std::vector<platform::TimedEvent> events;
  std::string error;
  if (!platform::ParseInputScript(text, &events, &error)) {
    ReportError("输入脚本 " + path + " " + error);
    return false;
  }
  script->emplace(std::move(events));
  return true;
}

// What the window and the composer need of the script system, and the other way round.
void ConnectScriptSystem() {
  script::SetWindowMessageHandler(&HandleWindowMessage);
  script::GameSwitches& switches = script::State().game.switches;
  Input().bound = {&switches.skipFlg, &switches.autoFlg, &switches.sceneFlg,
                   &switches.superSkipFlg};
  auto quitRequested = [] { return script::State().quit.load(); };
  Window().hooks.quitRequested = quitRequested;
  graphics::Graphics().hooks.quitRequested = quitRequested;
  // The class cursor is set as the script system starts, by the cursor kind in force.
  script::AddHook(script::Hook::kScriptStart, [] { SetClassCursor(); });
  // The screens fill the story's hooks before thread 0 runs.
  script::AddHook(script::Hook::kScriptStart, [] { screens::StartScreens(); });
  Window().hooks.showQuitMenu = &screens::ShowQuitMenu;
  Window().hooks.stopMovies = &movie::MovieStopAll;
  Window().hooks.returnToTitle = [] { return intptr_t{screens::ConfirmReturnToTitle()}; };
  // Each movie frame sets the movie tick, which the input thread clears; a save made from a
  // screen holds the movies as they were before the screen took them down.
  movie::Hooks().frameArrived = [] { StoreShared(Shell().movieTick, uint8_t{1}); };
  movie::Hooks().keepInSavePoint = [](const movie::MovieSlotRecords& records) {
    platform::LockGuard guard(Locks().interpreter);
    save::SavePointBuffer().movieSlots = records;
  };
}

bool StartScripts(const StartSettings& settings) {
  ShellState& shell = Shell();
  script::ScriptWindow window;
  window.desktopWidth = shell.display->Desktop().width;
  window.windowWidth = shell.windowX;
  window.fullScreen = &Window().modes.fullScreenFlag;
  return script::StartScriptSystem(window, shell.paths.script, settings.scriptClass);
}

// The frame tick: the scene into GraPlane 0, then the game screen into the window.
void ComposeAndPresent() {
  ShellState& shell = Shell();
  graphics::ComposeFrame(0, 0);
  graphics::PresentFrame(0, 0, shell.screenX, shell.screenY, 0);
}

}  // namespace

int RunEngine(const Options& options) {
  ShellState& shell = Shell();
  // Step 1: the processor check.
  if (!ProcessorCheckPasses()) return 0;
  // Step 2: the locks exist from here on and are never destroyed.
  Locks();
  // Step 3.
  save::StartSaves();
  // Step 4 (the picture-decoding lock is made with the others).
  graphics::FillLookupTables();

  // Step 5.
  StartSettings settings = ReadStartSettings();
  // The format keys of this game's files; a malformed one is reported and the default used.
  archive::LoadKeysFromConfig();
  graphics::ReadGrKeysFromConfig();
  // Step 6: the guard takes the built-in title, whatever the window is called.
  if (!platform::AcquireInstanceGuard(kBuiltInTitle)) return 0;
  // Step 7.
  if (!FixBaseFolder(settings)) return 1;
  // Step 8.
  shell.paths.base = "";
  shell.paths.script = AsFolder(settings.scriptFolder);
  shell.paths.picture = AsFolder(settings.cgFolder);
  shell.paths.sound = AsFolder(settings.waveFolder);
  shell.pictureClass = settings.cgClass;

  std::optional<platform::InputScript> input;
  if (!options.inputFile.empty() && !LoadInputScript(options.inputFile, &input)) return 0;

  // Step 9.
  platform::MainCalls().Attach(std::this_thread::get_id(), [&shell] { shell.display->Wake(); });
  if (!CreateMainWindow()) return 0;
  // Step 10: the global save brings the sound settings back before sound starts.
  save::Hooks().shell = {&shell.frameRateMode, &Window().modes.fullScreenFlag,
                         &Window().cursors.cursorKind, &shell.keyboardCursorMode};
  save::PrepareSaveFolders();
  save::OpenGlobalSave();
  // Step 11: the keyboard is the window's own key events; there is no device to create.
  // Step 12.
  if (!sound::StartSound(shell.paths.sound, settings.waveClass)) return 0;
  // Step 13.
  text::StartFonts();
  // Step 14.
  StoreShared(shell.activeFlag, int32_t{1});
  // Step 15.
  ConnectScriptSystem();
  ConnectToolWindows(shell.headless);
  if (!StartScripts(settings)) {
    ReportError("プライマリスクリプトファイルが読み込めませんでした");
    return 0;
  }
  // Step 16.
  if (!StartInputThread(ComposeAndPresent)) {
    ReportError("无法创建输入线程");
    return 0;
  }
  // Step 17.
  LoopOptions loop;
  loop.input = input ? &*input : nullptr;
  loop.quitAfterMs = options.quitAfterMs;
  return RunMessageLoop(loop);
}

}  // namespace nivar
