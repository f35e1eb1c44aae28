// The story: the name and text statements, the click wait that ends a line, and what the
// message and choice instructions share with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/plane.h"
#include "script/interpreter.h"

namespace nivar::script {

// Script-system start: installs the statement handlers and the layout's variable lookup, points
// the input state's message flags at the game state and reads the wait-cursor list.
void StartStory();

Executed NameStatement(Interp& it);
Executed TextStatement(Interp& it);

inline constexpr int32_t kClickQuit = 0;
inline constexpr int32_t kClickAdvance = 1;
inline constexpr int32_t kClickStateReplaced = 128;

// Waits for the player to end a line: kClickQuit (the thread ends), kClickAdvance, or
// kClickStateReplaced (a load or a restart: the line is not recorded). `readFlag` 1 lets skip
// mode pass the line.
int32_t WaitForClick(Interp& it, int32_t readFlag);

// One poll of the system menu bar: the screens' poll when they have installed one, else the
// function-key shortcuts alone (F5 skip, F6 auto, ...), which need no bar. -1 nothing happened,
// 0 a click off the bar, else a bar code.
int32_t PollSystemMenu(graphics::Plane& overlay, int32_t allowShortcuts, int32_t* outCode);

// The character delay of a line: paced by the voice when one plays and the setting asks for
// it, else by :MesSpeed.
int32_t CharacterDelay(int32_t pendingVoice, std::string_view text);

// The choice save point: the game state as if the thread stood at its current instruction.
void TakeChoiceSavePoint(const Interp& it);

// The name window's text for a speaker as written: the system name format for names that begin
// with ':', else the format of the character entry the evaluated name matches, else entry 0's.
std::string FormatDisplayName(std::string_view raw);

// Stops the voice channel / only when it still sounds.
void StopVoice();
void StopVoiceIfSounding();
// Plays `voice` on the voice channel at the player's voice volume, when sound is on.
void PlayVoice(std::string_view voice);

// Copies GBK text into a fixed field with its NUL, cut without splitting a character.
void CopyTextField(char* field, size_t size, std::string_view text);
template <size_t N>
void CopyTextField(char (&field)[N], std::string_view text) {
  CopyTextField(field, N, text);
}
// The text of a fixed field (up to its NUL).
std::string_view FieldText(const char* field, size_t size);
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}
// `text` cut to at most `max` bytes without splitting a character.
std::string CutText(std::string_view text, size_t max);

}  // namespace nivar::script
