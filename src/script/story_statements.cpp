// The name statement (#speaker=voice,slot) and the text statement (&line"text").
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/input_state.h"
#include "core/locks.h"
#include "core/shared_value.h"
#include "core/user_settings.h"
#include "graphics/frame_guard.h"
#include "script/engine_state.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/script_report.h"
#include "script/story.h"
#include "script/text_format.h"
#include "sound/sound.h"
#include "sound/sound_state.h"
#include "text/glyph.h"
#include "text/message_window.h"

namespace nivar::script {
namespace {

constexpr int kSharedVoiceEntry = 10;  // the voice-enable flag of names without a character

bool SoundOn() {
  return sound::Sound().soundEnabled.load() != 0;
}

// The voice-enable flag of a voice: its eighth byte names the character ('a' the first); a name
// without one, or a character past the table, uses the shared entry 10.
bool VoiceEnabled(std::string_view voice) {
  // No voice settings enables every voice. Otherwise "voice01c" has 'c' at index 7 and uses entry
  // 2, while "v01" is too short and uses entry 10.
  const UserSettings& u = Settings();
  if (u.voiceCount <= 0) return true;
  const int32_t count = std::min<int32_t>(u.voiceCount, kVoiceSwitches + 2);
  int32_t index = voice.size() >= 8 ? static_cast<unsigned char>(voice[7]) - 'a' : -1;
  if (index < 0 || index >= count) index = kSharedVoiceEntry;
  return u.voiceOn[index] == 1;
}

int32_t CountCharacters(std::string_view text) {
  int32_t n = 0;
  // Counts steps of CharacterBytes until it returns 0 or less; the removal is clamped so a step
  // longer than the rest ends at the end.
  for (int bytes = text::CharacterBytes(text); bytes > 0; bytes = text::CharacterBytes(text)) {
    text.remove_prefix(std::min<size_t>(static_cast<size_t>(bytes), text.size()));
    ++n;
  }
  return n;
}

void ReadLipSyncSlot(Interp& it) {
  std::string slotText;
  ReadText(it, "\r\n,", &slotText);
  const int32_t slot = IntValue(slotText);
  // An invalid slot is reported and leaves the pending slot at -1, where NameStatement put it.
  if (slot >= 0 && slot < kLipSyncSlots) {
    State().story.pendingLipSyncSlot = slot;
    return;
  }
  ReportError("口型同步编号不合法 : " + std::to_string(slot));
}

// Fills the slot with the line and starts the mouth for it.
void StartLipSync(int32_t slot, std::string_view text, int32_t voiceLength) {
  ScriptEngineState& s = State();
  {
    // The mouth thread works under the frame semaphore, so the slot is filled under it too.
    graphics::FrameGuard frame;
    LipSyncSlot& l = s.story.lipSync[slot];
    CopyTextField(l.text, text);
    l.voiceLength = static_cast<uint32_t>(voiceLength);
  }
  if (s.story.hooks.startMouthMovement) s.story.hooks.startMouthMovement(slot);
}

void StopMouth() {
  const auto& stop = State().story.hooks.stopMouthMovement;
  if (stop) stop();
}

}  // namespace

// Record 1 serves ':' names. Otherwise the evaluated name is compared with the names of records
// 2..49 and the first equal, non-empty one wins, else record 0. The format always receives the raw
// name, cut to 1023 bytes.
std::string FormatDisplayName(std::string_view raw) {
  const NameFormat* formats = State().global.story.nameFormats;
  int record = 0;
  if (!raw.empty() && raw[0] == ':') {
    record = 1;
  } else {
    std::string storage;
    const std::string_view value = StringValue(raw, storage).value_or("");
    for (int r = 2; r < kNameFormatRecords; ++r) {
      const std::string_view name = FieldText(formats[r].name);
      if (!name.empty() && name == value) {
        record = r;
        break;
      }
    }
  }
  const FormatValue speaker{true, 0, raw};
  return FormatText(FieldText(formats[record].format), {&speaker, 1}, kDisplayNameSize - 1);
}

void CopyTextField(char* field, size_t size, std::string_view text) {
  // Cutting to size-1 leaves room for the NUL; zero-filling the rest leaves nothing of a longer
  // earlier text.
  const std::string cut = CutText(text, size - 1);
  std::memcpy(field, cut.data(), cut.size());
  std::memset(field + cut.size(), 0, size - cut.size());
}

std::string_view FieldText(const char* field, size_t size) {
  // strnlen stops at size, so a full field without a NUL still yields at most size bytes.
  return {field, strnlen(field, size)};
}

std::string CutText(std::string_view text, size_t max) {
  // The text ends at its first NUL. A lead byte takes two bytes; with max 3, "a" plus two
  // double-byte characters keeps 3 bytes, and a lead byte with no trail byte left is dropped.
  text = text.substr(0, std::min(text.size(), strnlen(text.data(), text.size())));
  size_t i = 0;
  while (i < text.size()) {
    const size_t step = platform::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > max || i + step > text.size()) break;
    i += step;
  }
  return std::string(text.substr(0, i));
}

void StopVoice() {
  sound::SoundCommand({}, sound::kStopChannel, kVoiceChannel, 0, 0, Settings().voiceVolume);
}

void StopVoiceIfSounding() {
  if (sound::IsChannelSounding(kVoiceChannel) != 0) StopVoice();
}

void PlayVoice(std::string_view voice) {
  if (SoundOn())
    sound::SoundCommand(voice, sound::kPlayOnce, kVoiceChannel, 0, 0, Settings().voiceVolume);
}

int32_t CharacterDelay(int32_t pendingVoice, std::string_view text) {
  const UserSettings& u = Settings();
  const bool fast = u.fastText != 0;
  // A 3000 ms voice over 31 characters gives 3000/30 = 100 ms per character, or 3000/28 = 107 ms
  // in fast mode.
  if (pendingVoice > 0 && u.voiceTextInStep != 0) {
    const int32_t characters = CountCharacters(text);
    // Lines too short to spread the voice over take the usual pace.
    const int32_t divisor = characters - (fast ? 3 : 1);
    if (divisor > 0) return pendingVoice / divisor;
  }
  // mesSpeed 60 gives 40 ms per character, 10 ms in fast mode.
  const int32_t delay = 100 - State().global.settings.mesSpeed;
  return fast ? delay / 4 : delay;
}

Executed NameStatement(Interp& it) {
  ThreadRecord& rec = *it.rec;
  ScriptEngineState& s = State();
  StoryGameState& story = s.game.story;
  // The save point is taken while pc still points at this statement.
  RecordPosition(it, rec.pc);
  TakeSavePoint();
  rec.pc += 1;
  story.voiceGiven = 0;
  // 0 marks that a name statement ran, unlike the -1 a finished text statement leaves.
  it.pendingVoice = 0;
  s.story.pendingLipSyncSlot = -1;
  std::string speaker;
  const int ended = ReadText(it, "\r\n=", &speaker);
  CopyTextField(story.speakerName, speaker);
  // A result of 3 means the speaker is followed by a voice part.
  if (ended == 3) {
    std::string voiceText;
    const int voiceEnded = ReadText(it, "\r\n,", &voiceText);
    std::string storage;
    const std::string voice(StringValue(voiceText, storage).value_or(""));
    {
      sound::SoundSemaphoreHold hold;
      CopyTextField(story.voiceName, voice);
    }
    // Held Ctrl or skip mode plays no voice, yet voiceGiven is still set.
    const bool passing =
        IsControlDown() || LoadShared(SkipFlg()) == 1 || LoadShared(SuperSkipFlg()) == 1;
    if (SoundOn() && !passing && VoiceEnabled(voice)) {
      sound::SoundCommand(voice, sound::kPlayOnce, kVoiceChannel, 0, 0, Settings().voiceVolume);
      // -1 would read as "no name statement"; an unknown length is no length.
      it.pendingVoice = std::max(0, sound::GetChannelLength(kVoiceChannel));
    }
    // The slot is read whatever the sound does, so the line is never left half read.
    if (voiceEnded == 3) ReadLipSyncSlot(it);
    story.voiceGiven = 1;
    TraceLine(it, TraceIndent(it), "VoiceName:" + Utf8(FieldText(story.voiceName)) + "\n");
  }
  TraceLine(it, TraceIndent(it), "名字:" + Utf8(speaker) + "\n");
  return Executed::kQuiet;
}

Executed TextStatement(Interp& it) {
  ThreadRecord& rec = *it.rec;
  ScriptEngineState& s = State();
  StoryGameState& story = s.game.story;
  const UserSettings& u = Settings();
  // Only a line without a name statement before it takes its own save point; the name statement
  // already took one.
  if (it.pendingVoice == -1 && it.marked == 0) {
    RecordPosition(it, rec.pc);
    TakeSavePoint();
  }
  rec.pc += 1;
  std::string lineText, text;
  ReadText(it, "\"'", &lineText);
  ReadText(it, "\"'", &text);
  const int32_t line = ParseDecimal(lineText);
  CopyTextField(story.messageText, text);
  CopyTextField(story.historyText, text);
  // Line numbers past the table are read as unread and never marked.
  const bool inTable = line >= 0 && line < kReadFlagCount;
  const int32_t readFlag = inTable ? s.global.story.readFlags[line] : 0;

  bool record = true;
  // Super skip shows nothing and waits for no click, yet the line is still marked read and
  // recorded.
  if (LoadShared(SuperSkipFlg()) == 1) {
    StopVoice();
  } else {
    // A name statement before this line means the name window shows.
    if (it.pendingVoice != -1) {
      story.nameWindowOn = 1;
      CopyTextField(story.displayName, FormatDisplayName(FieldText(story.speakerName)));
    } else {
      story.nameWindowOn = 0;
      story.displayName[0] = 0;
    }
    char head[64];
    std::snprintf(head, sizeof head, "LineNum%06d=%d\t", line, readFlag);
    TraceLine(it, TraceIndent(it), std::string(head) + "字符串输出:" + Utf8(text) + "\n");

    text::LineStyle style;
    if (IsControlDown() || LoadShared(SkipFlg()) == 1) {
      StopVoice();
      style.instant = true;
    }
    bool readColours = false;
    // An unread line stops skip mode unless skipping unread text is allowed and auto is off, and
    // arms the latch. A read line may restart skip when the setting asks and the latch is armed.
    if (readFlag == 0) {
      if (u.skipUnread == 0 || LoadShared(AutoFlg()) == 1) StoreShared(SkipFlg(), int32_t{0});
      story.skipLatch = 1;
    } else {
      readColours = u.readTextColour != 0;
      if (u.skipReadAutomatically != 0 && story.skipLatch == 1) StoreShared(SkipFlg(), int32_t{1});
    }
    style.textRgb = story.textColours[readColours ? kReadText : kUnreadText];
    style.outlineRgb = story.textColours[readColours ? kReadOutline : kUnreadOutline];

    const int32_t slot = s.story.pendingLipSyncSlot;
    // The mouth moves only with a playing voice of known length and a slot from the name
    // statement.
    if (it.pendingVoice > 0 && slot >= 0) StartLipSync(slot, text, it.pendingVoice);
    style.charDelay = CharacterDelay(it.pendingVoice, text);

    const bool shown = text::ShowLine(FieldText(story.displayName), story.nameWindowOn != 0, text,
                                      style, [] { return State().quit.load(); }) != 0;
    // ShowLine returning 0 (quit was set while it drew) ends the thread.
    if (!shown) return Executed::kEnd;
    if (it.marked == 0) {
      const int32_t result = WaitForClick(it, readFlag);
      if (result == kClickQuit) return Executed::kEnd;
      // A replaced game state leaves the line out of the history, but it is still marked read.
      record = result == kClickAdvance;
    }
  }

  it.marked = 0;
  {
    // The read flags and the history change under the interpreter lock.
    platform::LockGuard guard(Locks().interpreter);
    if (inTable) s.global.story.readFlags[line] = 1;
    if (record) AppendHistoryPosition(rec.statementStart, FieldText(rec.fileName));
  }
  // Mouth and voice are stopped only when this line had a voice.
  if (it.pendingVoice > 0) {
    StopMouth();
    if (u.clickStopsVoice != 0) StopVoice();
  }
  // -1 tells the next text statement that no name statement came before it.
  it.pendingVoice = -1;
  s.story.pendingLipSyncSlot = -1;
  return Executed::kYield;
}

}  // namespace nivar::script
