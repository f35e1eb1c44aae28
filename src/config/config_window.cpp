/*
 * Keeps one process-wide record of the configuration, performance set-up and debugging windows.
 * Each open call makes a model, sets an atomic flag and asks the platform for a tool window. That
 * window's draw callback renders the model with the toolkit until the model reports itself closed.
 * With no display or with drawing off, the model still exists with tool window id 0, so
 * RunToolCommand can drive it headless. Closing goes through Finish or through the draw callback
 * returning false, and both clear the model, the id and the flag, while script threads only poll
 * the flags in WaitWhile.
 */
#include "config/config_window.h"

#include <imgui.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "config/config_live_services.h"
#include "config/config_model.h"
#include "config/config_view.h"
#include "config/debug_model.h"
#include "config/debug_view.h"
#include "core/input_state.h"
#include "core/report.h"
#include "platform/main_calls.h"
#include "script/threads.h"

namespace nivar::config {
namespace {

// Sizes before scaling; Show multiplies them by the host scale, so at scale 1.5 the configuration
// window asks for 660 by 534 pixels.
constexpr int kConfigWidth = 440, kConfigHeight = 356;
constexpr int kPerformanceWidth = 360, kPerformanceHeight = 420;
constexpr int kDebugWidth = 720, kDebugHeight = 720;
// Scaled the same way, so at scale 1.5 the tool window's font is 19.5 pixels.
constexpr float kFontPixels = 13.0f;

// One open window: its model and the tool window that draws it (0 headless).
template <typename Model>
struct Open {
  std::unique_ptr<Model> model;
  int toolWindow = 0;
};

// Owned by the main thread; script threads read only the flags.
struct Windows {
  WindowHost host;
  LiveConfigServices services;
  Open<ConfigModel> config;
  Open<PerformanceSetup> performance;
  Open<DebugModel> debug;
  std::atomic<bool> configOpen{false};
  std::atomic<bool> performanceOpen{false};
  std::atomic<bool> debugOpen{false};
};

// A function-local static, built on first use and shared by the open calls, Finish and the
// close-box and draw lambdas, which call W() again rather than capturing it.
Windows& W() {
  static Windows windows;
  return windows;
}

// Splits on runs of whitespace, so "press  close" gives two words and an empty or all-space
// command gives none.
std::vector<std::string> Words(const std::string& command) {
  std::istringstream in(command);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Opens the tool window that draws a model; false when it could not be made (reported).
bool Show(const std::string& title, int width, int height, std::vector<std::string> texts,
          std::function<bool()> draw, std::function<void()> closeBox, int* id) {
  Windows& w = W();
  *id = 0;
  // Headless or without a display, this counts as success with id 0, so the caller keeps the model
  // and flag and scripted commands still reach it.
  if (!w.host.drawWindows || w.host.display == nullptr) return true;
  platform::ToolWindowRequest request;
  request.title = title;
  // The scaled size is truncated toward zero by the cast.
  request.width = static_cast<int>(static_cast<float>(width) * w.host.scale);
  request.height = static_cast<int>(static_cast<float>(height) * w.host.scale);
  // The centre callback is optional; without it the request keeps its default centre fields.
  if (w.host.centre) w.host.centre(&request.centreX, &request.centreY);
  request.fontPath = w.host.fontPath;
  request.fontIndex = w.host.fontIndex;
  request.fontPixels = kFontPixels * w.host.scale;
  request.texts = std::move(texts);
  request.draw = std::move(draw);
  request.closeBox = std::move(closeBox);
  std::string error;
  *id = w.host.display->OpenToolWindow(request, &error);
  // OpenToolWindow gives 0 on failure and fills error, which is reported with the window title in
  // front.
  if (*id == 0) ReportError(title + ": " + error);
  return *id != 0;
}

template <typename Model>
void Finish(Open<Model>& open, std::atomic<bool>& flag) {
  Windows& w = W();
  if (open.toolWindow != 0 && w.host.display != nullptr)
    w.host.display->CloseToolWindow(open.toolWindow);
  open.toolWindow = 0;
  open.model.reset();
  flag.store(false);
}

// The window's draw: the model outlives the frame, and the window goes once it has closed.
template <typename Model>
std::function<bool()> Drawer(Open<Model>& open, std::atomic<bool>& flag, bool (*draw)(Model&),
                             bool (*closed)(const Model&)) {
  // Captures the Open record and the flag by reference; both live in the static Windows, so they
  // stay valid for every frame.
  return [&open, &flag, draw, closed] {
    // A frame that runs after Finish finds no model and ends the window.
    if (!open.model) return false;
    draw(*open.model);
    // The model is drawn before the close test, so a button pressed in this frame closes the
    // window in the same frame.
    if (!closed(*open.model)) return true;
    // The platform closes the window itself once this frame returns false.
    open.toolWindow = 0;
    open.model.reset();
    flag.store(false);
    return false;
  };
}

bool ConfigClosed(const ConfigModel& m) {
  return m.Closed();
}
bool PerformanceClosed(const PerformanceSetup& p) {
  return p.stage() == PerformanceSetup::Stage::kClosed;
}
bool DebugClosed(const DebugModel& m) {
  return m.Closed();
}
// The whole tool window is one toolkit window without decoration: the platform's frame has the
// title and the close box.
template <typename Model>
bool Whole(const char* id, bool (*view)(Model&), Model& model) {
  // The toolkit window fills the platform window's main viewport; NoSavedSettings keeps its layout
  // out of the toolkit's settings file.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Begin and End stay paired whatever the view returns, as the toolkit requires.
  const bool keep = view(model);
  ImGui::End();
  return keep;
}

// With the ## prefix the toolkit window has an id but no visible label.
bool DrawConfig(ConfigModel& m) {
  return Whole("##config", &DrawConfigView, m);
}
bool DrawPerformance(PerformanceSetup& p) {
  return Whole("##performance", &DrawPerformanceView, p);
}
bool DrawDebug(DebugModel& m) {
  return Whole("##debug", &DrawDebugView, m);
}

// A quit while a script thread waits: the wait ends, the window stays until the program goes.
void WaitWhile(const std::atomic<bool>& flag) {
  // Polls the flag every millisecond; a zero from SleepChecked ends the wait early while the flag
  // stays set.
  while (flag.load()) {
    if (script::SleepChecked(1) == 0) return;
  }
}

}  // namespace

// The models are built from services, so this belongs before the first window opens.
void SetWindowHost(WindowHost host) {
  Windows& w = W();
  w.host = std::move(host);
  w.services.canSwitchDisplay = w.host.canSwitchDisplay;
  w.services.isFullScreen = w.host.isFullScreen;
  w.services.toggleFullScreen = w.host.toggleFullScreen;
  w.services.applyCursorKind = w.host.applyCursorKind;
  w.services.internetAvailable = w.host.internetAvailable;
  w.services.openUrl = w.host.openUrl;
}

bool OpenConfigWindow() {
  Windows& w = W();
  // Already open: the display is asked to raise only when a tool window is drawn; headless nothing
  // changes, and the result is true either way.
  if (w.configOpen.load()) {
    if (w.config.toolWindow != 0) w.host.display->Raise();
    return true;
  }
  w.config.model = std::make_unique<ConfigModel>(w.services);
  // The flag is set before Show so the draw and the close box see an open window from the first
  // frame; a failed Show undoes it through Finish.
  w.configOpen.store(true);
  // The close box only presses Cancel; the window goes once the model reports closed during a
  // later draw.
  auto closeBox = [] {
    if (W().config.model) W().config.model->PressCancel();
  };
  if (!Show("System Config", kConfigWidth, kConfigHeight, ConfigViewTexts(),
            Drawer(w.config, w.configOpen, &DrawConfig, &ConfigClosed), closeBox,
            &w.config.toolWindow)) {
    Finish(w.config, w.configOpen);
    return false;
  }
  NoteWaitingForPlayer();
  return true;
}

bool ConfigWindowOpen() {
  return W().configOpen.load();
}

void WaitConfigWindow() {
  Windows& w = W();
  // Message 1031 asks the main thread to open the window; if the flag is still false when
  // WaitWhile first checks it, the wait returns at once.
  if (w.host.send) w.host.send(1031);
  WaitWhile(w.configOpen);
}

bool OpenPerformanceSetup() {
  Windows& w = W();
  // A second request while open does nothing, not even a raise.
  if (w.performanceOpen.load()) return true;
  w.performance.model = std::make_unique<PerformanceSetup>(w.services);
  // Choose is called on the fresh model before the flag publishes it.
  w.performance.model->Choose();
  w.performanceOpen.store(true);
  // Its close box closes the manual table as "終了" does, and the question as a refusal.
  auto closeBox = [] {
    PerformanceSetup* p = W().performance.model.get();
    if (p == nullptr) return;
    // In the manual table the close box only leaves that table; at any other stage it tears the
    // set-up down at once through Finish, without waiting for a draw.
    if (p->stage() == PerformanceSetup::Stage::kManual) {
      p->CloseManual();
    } else {
      Finish(W().performance, W().performanceOpen);
    }
  };
  if (!Show("Performance", kPerformanceWidth, kPerformanceHeight, ConfigViewTexts(),
            Drawer(w.performance, w.performanceOpen, &DrawPerformance, &PerformanceClosed),
            closeBox, &w.performance.toolWindow)) {
    Finish(w.performance, w.performanceOpen);
    return false;
  }
  NoteWaitingForPlayer();
  return true;
}

void RunPerformanceSetup() {
  // The open runs on the main thread through MainCalls; its result is not used here, so a failed
  // open leaves the flag false and the wait ends immediately.
  platform::MainCalls().Call([] { return intptr_t{OpenPerformanceSetup()}; });
  WaitWhile(W().performanceOpen);
}

void OpenDebugWindow() {
  Windows& w = W();
  if (w.debugOpen.load()) {
    if (w.debug.toolWindow != 0) w.host.display->Raise();
    return;
  }
  w.debug.model = std::make_unique<DebugModel>();
  w.debugOpen.store(true);
  auto closeBox = [] {
    // The same path as the window's own close button.
    if (W().debug.model) W().debug.model->Press(DebugButton::kClose);
  };
  if (!Show("NIVAR Debug", kDebugWidth, kDebugHeight, DebugViewTexts(),
            Drawer(w.debug, w.debugOpen, &DrawDebug, &DebugClosed), closeBox,
            &w.debug.toolWindow)) {
    Finish(w.debug, w.debugOpen);
    return;
  }
  NoteWaitingForPlayer();
}

bool DebugWindowOpen() {
  return W().debugOpen.load();
}

int ConfigToolWindowId() {
  return W().config.toolWindow;
}

int DebugToolWindowId() {
  return W().debug.toolWindow;
}

std::string RunToolCommand(const std::string& command) {
  Windows& w = W();
  std::vector<std::string> words = Words(command);
  std::string error;
  bool done = false;
  // Only one model receives the command, in the order debugging, configuration, performance; the
  // performance set-up also needs a leading "perf" word, which is removed before its Command.
  if (w.debug.model) {
    done = w.debug.model->Command(words, &error);
    // A command that closes the model tears the window down now; headless there is no draw to do
    // it.
    if (done && w.debug.model->Closed()) Finish(w.debug, w.debugOpen);
  } else if (w.config.model) {
    done = w.config.model->Command(words, &error);
    if (done && w.config.model->Closed()) Finish(w.config, w.configOpen);
  } else if (w.performance.model && !words.empty() && words[0] == "perf") {
    words.erase(words.begin());
    done = w.performance.model->Command(words, &error);
    if (done && PerformanceClosed(*w.performance.model)) Finish(w.performance, w.performanceOpen);
  } else {
    error = "no window is open";
  }
  // An empty string means done; a refusal without a message from the model becomes "refused".
  return done ? std::string() : (error.empty() ? "refused" : error);
}

}  // namespace nivar::config
