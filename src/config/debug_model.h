// The debugging window's model: every list, box and button of the window and their rules. It
// reads and writes the live engine state on the main thread while scripts run; the view only
// draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nivar::config {

enum class DebugList {
  kLocalInt,
  kLocalChar,
  kGlobalInt,
  kGlobalChar,
  kLayers,
  kLayerDetails,
  kInfo,
  kInfoDetails,
};
inline constexpr int kDebugListCount = 8;

enum class DebugBox {
  kLocalIntIndex,
  kLocalIntValue,
  kLocalCharValue,
  kGlobalIntIndex,
  kGlobalIntValue,
  kGlobalCharValue,
  kRegisterName,
  kRegisterType,
};
inline constexpr int kDebugBoxCount = 8;

enum class DebugButton {
  kLocalIntSet,
  kLocalIntShow,
  kLocalCharSet,
  kGlobalIntSet,
  kGlobalIntShow,
  kGlobalCharSet,
  kCreate,
  kMemoryTest,
  kClose,
};

// The F6 box's numbers, in its order.
struct DisplayNumbers {
  int screenWidth, screenHeight;
  int clientWidth, clientHeight;
  int desktopWidth, desktopHeight;
  int offsetY;
  int displayWidth, displayHeight;
};

class DebugModel {
 public:
  // Filled at once, as the window is when it opens.
  DebugModel();

  // The register, layer and info lists read again; selections and details cleared.
  void Fill();

  const std::vector<std::string>& Lines(DebugList list) const {
    return lines_[static_cast<size_t>(list)];
  }
  // The selected line, -1 for none.
  int Selection(DebugList list) const { return selection_[static_cast<size_t>(list)]; }
  // Runs the list's selection handler; a line outside the list selects nothing. The detail
  // lists only change their highlight.
  void Select(DebugList list, int line);

  const std::string& Box(DebugBox box) const { return boxes_[static_cast<size_t>(box)]; }
  void SetBox(DebugBox box, std::string utf8) {
    boxes_[static_cast<size_t>(box)] = std::move(utf8);
  }

  void Press(DebugButton button);
  const std::string& MemoryResult() const { return memoryResult_; }
  bool Closed() const { return closed_; }

  // Scripted use: "select <list> <line>", "type <box> <text...>", "press <button>". False with
  // `error` set for words it does not know; nothing changes then.
  bool Command(const std::vector<std::string>& words, std::string* error);

 private:
  void FillRegisters();
  void FillLayers();
  void FillInfo();
  void SelectRegister(DebugList list);
  void ShowLayerDetails(int line);
  void ShowInfoDetails(int line);
  void SetInt(DebugList list, DebugBox index, DebugBox value);
  void ShowInt(DebugList list, DebugBox index, DebugBox value);
  void SetChar(DebugList list, DebugBox value);
  void Create();
  void RunMemoryTest();

  std::vector<std::string>& Mutable(DebugList list) { return lines_[static_cast<size_t>(list)]; }

  std::array<std::vector<std::string>, kDebugListCount> lines_;
  std::array<int, kDebugListCount> selection_{};
  // The register lists' names as the engine spells them (GBK), beside their UTF-8 lines.
  std::array<std::vector<std::string>, 4> registerNames_;
  std::array<std::string, kDebugBoxCount> boxes_;
  std::string memoryResult_;
  // The counts the info list was built with.
  int maxPlane_ = 0, maxFlipPlane_ = 0, maxLayer_ = 0;
  bool closed_ = false;
};

// F5: thread 0's script file name and the message text, each followed by a line feed (UTF-8).
std::string ClipboardText();
// F6: the display geometry as "%d %d %d %d %d %d\n%d\n%d %d".
std::string GeometryText(const DisplayNumbers& numbers);
// The numbers the engine knows, with the desktop size the platform measured.
DisplayNumbers EngineDisplayNumbers(int desktopWidth, int desktopHeight);

}  // namespace nivar::config
