// The checks a decoded block passes before anything in it is used as an index, a position or a
// C string.
#include <cstring>
#include <string>

#include "graphics/layers.h"
#include "save/save_state.h"
#include "script/script_file.h"
#include "script/story_state.h"

namespace nivar::save {
namespace {

// Keeps only the first failure: once a check fails, every later check is skipped, so `problem`
// holds the earliest message.
class Checker {
 public:
  explicit Checker(std::string* problem) : problem_(problem) {}

  bool ok() const { return ok_; }

  template <size_t N>
  void Text(const char (&field)[N], const std::string& what) {
    // A fixed char field passes only if a zero byte lies within its N bytes, so reading it as a C
    // string stays inside the field.
    if (ok_ && std::memchr(field, 0, N) == nullptr) Fail(what + " has no end");
  }

  // Both bounds are inclusive: for a 64-slot table, a probe limit of 0 or 64 passes and 65 fails.
  // Widening to int64_t lets unsigned and 32-bit fields compare without wrapping.
  void Range(int64_t value, int64_t low, int64_t high, const std::string& what) {
    if (ok_ && (value < low || value > high))
      Fail(what + " = " + std::to_string(value) + " is outside " + std::to_string(low) + " .. " +
           std::to_string(high));
  }

  template <typename Table>
  void Registers(const Table& table, const std::string& what) {
    Range(table.probeLimit, 0, static_cast<int64_t>(std::size(table.slots)), what + " probe limit");
    for (const auto& slot : table.slots) Text(slot.name, what + " name");
  }

  void CharRegisters(const script::CharTable& table, const std::string& what) {
    Registers(table, what);
    for (const auto& slot : table.slots) Text(slot.value, what + " value");
  }

  void NameFormats(const script::NameFormat (&formats)[script::kNameFormatRecords]) {
    for (const script::NameFormat& f : formats) {
      Text(f.name, "name format name");
      Text(f.format, "name format");
    }
  }

 private:
  void Fail(const std::string& why) {
    ok_ = false;
    *problem_ = why;
  }

  std::string* problem_;
  bool ok_ = true;
};

void CheckThreads(Checker& c, const script::ScriptGameState& game) {
  // Positions may equal the body size, one past its last byte, because Range includes its upper
  // bound.
  constexpr int64_t kBody = script::kScriptBodySize;
  for (int n = 0; n < script::kThreadCount; ++n) {
    const script::ThreadRecord& rec = game.threads[n];
    const std::string what = "thread " + std::to_string(n);
    c.Range(rec.pc, 0, kBody, what + " pc");
    c.Range(rec.statementStart, 0, kBody, what + " statement start");
    c.Range(rec.callDepth, 0, script::kCallFrames, what + " call depth");
    c.Range(rec.nestDepth, 0, script::kNestLevels, what + " nest depth");
    c.Text(rec.labelName, what + " label");
    c.Text(rec.fileName, what + " file name");
    // Every frame in the array is checked, including those beyond callDepth.
    for (const script::CallFrame& f : rec.callFrames) {
      c.Range(f.returnPc, 0, kBody, what + " return position");
      c.Range(f.nestDepth, 0, script::kNestLevels, what + " saved nest depth");
      c.Text(f.fileName, what + " caller's file name");
    }
  }
}

void CheckStory(Checker& c, const script::StoryGameState& story) {
  c.Text(story.speakerName, "speaker name");
  c.Text(story.voiceName, "voice name");
  c.Text(story.displayName, "display name");
  c.Text(story.messageText, "message text");
  c.Text(story.historyText, "history text");
  for (const script::ChoiceRecord& choice : story.choices) {
    c.Text(choice.normalText, "choice text");
    c.Text(choice.overText, "choice text");
  }
}

}  // namespace

// Checks run in this order: threads, registers, history, story texts, layer texts, names, fonts,
// then sound channels. The order decides which problem is reported when several are present.
bool ValidateGameState(const GameStateBlock& block, std::string* problem) {
  Checker c(problem);
  const script::ScriptGameState& game = block.script;
  CheckThreads(c, game);
  c.Registers(game.localInt, "local integer register");
  c.CharRegisters(game.localChar, "local text register");
  // The history count may equal the number of entries, meaning a full history.
  c.Range(game.history.count, 0, script::kHistoryEntries, "history count");
  for (const script::HistoryEntry& e : game.history.entries) c.Text(e.fileName, "history file");
  c.Text(game.stateText, "state text");
  CheckStory(c, game.story);
  for (const graphics::CharLayer& layer : block.layers.charLayers) {
    // The layer bytes are copied into a typed record rather than cast, so the check does not
    // depend on the raw buffer's alignment.
    script::StringLayerContent content;
    std::memcpy(&content, layer.stringLayer, sizeof content);
    c.Text(content.text, "string layer text");
  }
  for (const auto& name : block.planeNames) c.Text(name, "plane name");
  for (const auto& name : block.wndPlaneNames) c.Text(name, "window plane name");
  for (const text::FontRecord& font : block.fonts) {
    c.Text(font.face, "font face");
    c.Range(font.size, 0, text::kMaxFontSize, "font size");
  }
  for (const auto& name : block.channelNames) c.Text(name, "sound name");
  for (uint8_t command : block.channelCommands) c.Range(command, 0, 7, "sound command");
  // Returns false when any check failed; `problem` then holds the first message, and it is left
  // untouched on success.
  return c.ok();
}

bool ValidateGlobal(const GlobalBlock& block, std::string* problem) {
  Checker c(problem);
  c.Text(block.osText, "system text");
  c.Registers(block.globalInt, "global integer register");
  c.CharRegisters(block.globalChar, "global text register");
  c.NameFormats(block.nameFormats);
  c.Text(block.namePrefix, "name prefix");
  c.Text(block.nameSuffix, "name suffix");
  // The voice count may reach two less than the number of voice switches, inclusive.
  c.Range(block.voiceCount, 0, kGlobalVoiceSwitches - 2, "voice count");
  return c.ok();
}

}  // namespace nivar::save
