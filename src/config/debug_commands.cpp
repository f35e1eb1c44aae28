// Scripted use of the debugging window: the same handlers a click or a key runs.
#include <string_view>
#include <utility>

#include "config/debug_model.h"
#include "config/debug_text.h"

namespace nivar::config {

namespace {

// Linear search by exact, case-sensitive name; on a miss *out is left untouched, and with
// duplicate names the first one wins.
template <typename T, size_t N>
bool Find(const std::pair<std::string_view, T> (&table)[N], std::string_view word, T* out) {
  for (const auto& [name, value] : table) {
    if (name == word) {
      *out = value;
      return true;
    }
  }
  return false;
}

constexpr std::pair<std::string_view, DebugList> kLists[] = {
    {"localInt", DebugList::kLocalInt},   {"localChar", DebugList::kLocalChar},
    {"globalInt", DebugList::kGlobalInt}, {"globalChar", DebugList::kGlobalChar},
    {"layers", DebugList::kLayers},       {"info", DebugList::kInfo}};

constexpr std::pair<std::string_view, DebugBox> kBoxes[] = {
    {"localIntIndex", DebugBox::kLocalIntIndex},   {"localIntValue", DebugBox::kLocalIntValue},
    {"localCharValue", DebugBox::kLocalCharValue}, {"globalIntIndex", DebugBox::kGlobalIntIndex},
    {"globalIntValue", DebugBox::kGlobalIntValue}, {"globalCharValue", DebugBox::kGlobalCharValue},
    {"registerName", DebugBox::kRegisterName},     {"registerType", DebugBox::kRegisterType}};

constexpr std::pair<std::string_view, DebugButton> kButtons[] = {
    {"localIntSet", DebugButton::kLocalIntSet},
    {"localIntShow", DebugButton::kLocalIntShow},
    {"localCharSet", DebugButton::kLocalCharSet},
    {"globalIntSet", DebugButton::kGlobalIntSet},
    {"globalIntShow", DebugButton::kGlobalIntShow},
    {"globalCharSet", DebugButton::kGlobalCharSet},
    {"create", DebugButton::kCreate},
    {"memoryTest", DebugButton::kMemoryTest},
    {"close", DebugButton::kClose}};

// Stores the message only when the caller gave a place for it, and always returns false so a
// handler can return Fail(...) directly.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

// words[0] picks the verb; each branch checks its word count and names before calling the same
// Select, SetBox or Press that a click runs, so a refused command changes nothing.
bool DebugModel::Command(const std::vector<std::string>& words, std::string* error) {
  if (words.empty()) return Fail(error, "empty debug window command");
  const std::string& verb = words[0];
  if (verb == "select") {
    DebugList list;
    if (words.size() != 3) return Fail(error, "usage: select <list> <line>");
    if (!Find(kLists, words[1], &list)) return Fail(error, "unknown list \"" + words[1] + "\"");
    // A line that does not parse refuses the command; no range check is made here, and the number
    // goes to Select as parsed.
    const std::optional<int32_t> line = ParseWholeInt(words[2]);
    if (!line) return Fail(error, "line \"" + words[2] + "\" is not a number");
    Select(list, *line);
    return true;
  }
  if (verb == "type") {
    DebugBox box;
    if (words.size() < 2) return Fail(error, "usage: type <box> <text...>");
    if (!Find(kBoxes, words[1], &box)) return Fail(error, "unknown box \"" + words[1] + "\"");
    std::string text;
    // The words were split on whitespace, so they are rejoined with single spaces: "type
    // registerName a   b" sets "a b", and with no text words the box becomes empty.
    for (size_t i = 2; i < words.size(); ++i) text += (i > 2 ? " " : "") + words[i];
    SetBox(box, std::move(text));
    return true;
  }
  if (verb == "press") {
    DebugButton button;
    if (words.size() != 2) return Fail(error, "usage: press <button>");
    if (!Find(kButtons, words[1], &button)) {
      return Fail(error, "unknown button \"" + words[1] + "\"");
    }
    Press(button);
    return true;
  }
  return Fail(error, "unknown debug window command \"" + verb + "\"");
}

}  // namespace nivar::config
