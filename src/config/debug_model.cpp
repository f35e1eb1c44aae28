/*
 * Fills the debugging window's lists from the live engine state, handles selections and carries
 * out the button actions. The four register lists come first in DebugList, so their enum values
 * index lines_ and registerNames_ in step. Every register read or write runs under a BoundedHold
 * on the variable lock. When the hold fails, the value box shows "?" or the action does nothing.
 * Creating a register refills every list, which also resets every selection.
 */
#include "config/debug_model.h"

#include <algorithm>

#include "config/debug_engine_read.h"
#include "config/debug_lines.h"
#include "config/debug_text.h"
#include "core/locks.h"
#include "graphics/graphics_state.h"
#include "platform/encoding.h"
#include "script/registers.h"
#include "script/script_state.h"

namespace nivar::config {

namespace {

// Char values and the texts of the create boxes, in GBK bytes.
constexpr size_t kTextLimit = 254;

// The four lists listed here are exactly the first four DebugList values, the ones registerNames_
// has entries for.
bool IsRegisterList(DebugList list) {
  return list == DebugList::kLocalInt || list == DebugList::kLocalChar ||
         list == DebugList::kGlobalInt || list == DebugList::kGlobalChar;
}

bool IsIntList(DebugList list) {
  return list == DebugList::kLocalInt || list == DebugList::kGlobalInt;
}

// Any list that is not one of the first three maps to the global char value box, so callers pass
// register lists only.
DebugBox ValueBox(DebugList list) {
  switch (list) {
    case DebugList::kLocalInt:
      return DebugBox::kLocalIntValue;
    case DebugList::kLocalChar:
      return DebugBox::kLocalCharValue;
    case DebugList::kGlobalInt:
      return DebugBox::kGlobalIntValue;
    default:
      return DebugBox::kGlobalCharValue;
  }
}

// Only the two int lists have index boxes; every other list maps to the global one.
DebugBox IndexBox(DebugList list) {
  return list == DebugList::kLocalInt ? DebugBox::kLocalIntIndex : DebugBox::kGlobalIntIndex;
}

}  // namespace

DebugModel::DebugModel() {
  Fill();
}

// Selections are reset before the refill so that none points past a list that got shorter. The
// detail lists are emptied because no layer or info line is selected any more.
void DebugModel::Fill() {
  selection_.fill(-1);
  FillRegisters();
  FillLayers();
  FillInfo();
  Mutable(DebugList::kLayerDetails).clear();
  Mutable(DebugList::kInfoDetails).clear();
}

// The names are cleared first, so a failed read leaves empty lists instead of stale names. Entry i
// of registerNames_ feeds lines_[i], which is DebugList value i.
void DebugModel::FillRegisters() {
  for (auto& names : registerNames_) names.clear();
  if (std::optional<std::array<std::vector<std::string>, 4>> names = ReadRegisterNames()) {
    registerNames_ = std::move(*names);
  }
  for (size_t i = 0; i < registerNames_.size(); ++i) {
    std::vector<std::string>& lines = lines_[i];
    lines.clear();
    for (const std::string& name : registerNames_[i]) lines.push_back(platform::GbkToUtf8(name));
  }
}

// maxLayer_ counts every slot, including slots whose kind the layer list leaves out.
void DebugModel::FillLayers() {
  std::vector<std::string>& lines = Mutable(DebugList::kLayers);
  lines.clear();
  maxLayer_ = 0;
  if (std::optional<LiveLayers> layers = ReadLiveLayers()) {
    maxLayer_ = static_cast<int>(layers->slots.size());
    lines = LayerLines(*layers);
  }
}

void DebugModel::FillInfo() {
  const graphics::GraphicsState& g = graphics::Graphics();
  // Planes are bounded by the shorter of the plane and name vectors, and flip planes by what
  // remains. Example: 10 planes with config 12 and 5 gives maxPlane_ 10 and maxFlipPlane_ 0.
  const int planeCount = static_cast<int>(std::min(g.planes.size(), g.planeNames.size()));
  maxPlane_ = std::clamp(g.config.maxPlane, 0, planeCount);
  maxFlipPlane_ = std::clamp(g.config.maxFlipPlane, 0, planeCount - maxPlane_);
  Mutable(DebugList::kInfo) = InfoLines(maxPlane_, maxFlipPlane_);
}

void DebugModel::Select(DebugList list, int line) {
  const auto i = static_cast<size_t>(list);
  // An out-of-range line becomes -1. For a register list the boxes then stay as they are; the
  // layer and info lists clear their details.
  if (line < 0 || static_cast<size_t>(line) >= lines_[i].size()) line = -1;
  selection_[i] = line;
  if (IsRegisterList(list)) {
    if (line >= 0) SelectRegister(list);
  } else if (list == DebugList::kLayers) {
    ShowLayerDetails(line);
  } else if (list == DebugList::kInfo) {
    ShowInfoDetails(line);
  }
}

void DebugModel::SelectRegister(DebugList list) {
  // Select only calls this with a selection of at least 0, so both indices are in range.
  const std::string& name =
      registerNames_[static_cast<size_t>(list)][static_cast<size_t>(Selection(list))];
  // The register operations take the variable lock again; holding it first bounds the wait.
  BoundedHold hold(Locks().variable);
  if (!hold.held()) {
    SetBox(ValueBox(list), "?");
    return;
  }
  if (IsIntList(list)) {
    SetBox(ValueBox(list), std::to_string(script::IntRead(name)));
    // Selecting an int register shows its unindexed value and resets the index box to 0.
    SetBox(IndexBox(list), "0");
  } else {
    std::string value;
    // The result of CharRead is ignored; the box shows whatever ends up in `value`, possibly
    // empty.
    script::CharRead(name, &value);
    SetBox(ValueBox(list), platform::GbkToUtf8(value));
  }
}

void DebugModel::ShowLayerDetails(int line) {
  std::vector<std::string>& details = Mutable(DebugList::kLayerDetails);
  details.clear();
  selection_[static_cast<size_t>(DebugList::kLayerDetails)] = -1;
  if (line < 0) return;
  // The selected line's number counts the layers of known kinds; map it back to the layer.
  std::optional<LiveLayers> layers = ReadLiveLayers();
  if (!layers) return;
  // `layer` stays at slots.size() when `line` is beyond the number of listed slots.
  int layer = static_cast<int>(layers->slots.size());
  int seen = 0;
  for (size_t i = 0; i < layers->slots.size(); ++i) {
    if (layers->slots[i].kind > graphics::kLayerMovie) continue;
    if (seen++ == line) {
      layer = static_cast<int>(i);
      break;
    }
  }
  details = LayerDetailLines(*layers, layer);
}

void DebugModel::ShowInfoDetails(int line) {
  // This is also reached with line -1, which is passed on to InfoDetailLines unchanged.
  Mutable(DebugList::kInfoDetails) = InfoDetailLines(line, maxPlane_, maxFlipPlane_);
  selection_[static_cast<size_t>(DebugList::kInfoDetails)] = -1;
}

void DebugModel::Press(DebugButton button) {
  switch (button) {
    case DebugButton::kLocalIntSet:
      return SetInt(DebugList::kLocalInt, DebugBox::kLocalIntIndex, DebugBox::kLocalIntValue);
    case DebugButton::kLocalIntShow:
      return ShowInt(DebugList::kLocalInt, DebugBox::kLocalIntIndex, DebugBox::kLocalIntValue);
    case DebugButton::kLocalCharSet:
      return SetChar(DebugList::kLocalChar, DebugBox::kLocalCharValue);
    case DebugButton::kGlobalIntSet:
      return SetInt(DebugList::kGlobalInt, DebugBox::kGlobalIntIndex, DebugBox::kGlobalIntValue);
    case DebugButton::kGlobalIntShow:
      return ShowInt(DebugList::kGlobalInt, DebugBox::kGlobalIntIndex, DebugBox::kGlobalIntValue);
    case DebugButton::kGlobalCharSet:
      return SetChar(DebugList::kGlobalChar, DebugBox::kGlobalCharValue);
    case DebugButton::kCreate:
      return Create();
    case DebugButton::kMemoryTest:
      return RunMemoryTest();
    case DebugButton::kClose:
      // Only sets the flag; DrawDebugView returns false from then on.
      closed_ = true;
      return;
  }
}

void DebugModel::SetInt(DebugList list, DebugBox index, DebugBox value) {
  const std::optional<int32_t> v = ParseWholeInt(Box(value));
  const std::optional<int32_t> i = ParseWholeInt(Box(index));
  // Both boxes must parse as whole numbers, and the index must lie in [0, kRegisterValues).
  // Example: index "3" with value "7" writes element 3.
  if (!v || !i || *i < 0 || *i >= script::kRegisterValues || Selection(list) < 0) return;
  const std::string& name =
      registerNames_[static_cast<size_t>(list)][static_cast<size_t>(Selection(list))];
  BoundedHold hold(Locks().variable);
  // An element is addressed by suffixing the name, e.g. "foo" with index 3 becomes "foo[3]".
  if (hold.held()) script::InsertRegister(name + Format("[%d]", *i), *v);
}

void DebugModel::ShowInt(DebugList list, DebugBox index, DebugBox value) {
  const std::optional<int32_t> v = ParseWholeInt(Box(value));
  const std::optional<int32_t> i = ParseWholeInt(Box(index));
  // The value box must also parse, although its text is replaced by what is read.
  if (!v || !i || *i < 0 || *i >= script::kRegisterValues || Selection(list) < 0) return;
  const std::string& name =
      registerNames_[static_cast<size_t>(list)][static_cast<size_t>(Selection(list))];
  BoundedHold hold(Locks().variable);
  SetBox(value, hold.held() ? std::to_string(script::IntRead(name + Format("[%d]", *i))) : "?");
}

void DebugModel::SetChar(DebugList list, DebugBox value) {
  // Empty text is refused, so this button cannot set a char register to the empty string.
  if (Box(value).empty() || Selection(list) < 0) return;
  // Text with a character that has no GBK form, or longer than 254 GBK bytes, is refused.
  const std::optional<std::string> text = TypedToGbk(Box(value), kTextLimit);
  if (!text) return;
  const std::string& name =
      registerNames_[static_cast<size_t>(list)][static_cast<size_t>(Selection(list))];
  BoundedHold hold(Locks().variable);
  if (hold.held()) script::InsertRegister(name, 0, *text);
}

void DebugModel::Create() {
  const std::string& typed = Box(DebugBox::kRegisterName);
  const std::string& type = Box(DebugBox::kRegisterType);
  if (typed.empty() || type.empty()) return;
  const std::optional<std::string> name = TypedToGbk(typed, kTextLimit);
  // The type box is limited by byte length and read by ParseLeadingInt, so "1abc" counts as 1 and
  // "x" as 0.
  if (!name || type.size() > kTextLimit) return;
  {
    BoundedHold hold(Locks().variable);
    if (hold.held()) script::CreateRegister(*name, ParseLeadingInt(type));
  }
  // The lists are refilled even when the lock could not be held and nothing was created.
  Fill();
}

}  // namespace nivar::config
