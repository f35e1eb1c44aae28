// Movies: opening files into the five movie slots, playing, stopping, pausing and seeking them,
// their state and size, taking them all down and back, and the overlay check.
#include <string>

#include "movie/movie.h"
#include "script/hooks.h"
#include "script/instruction_table.h"
#include "script/registers.h"
#include "script/script_report.h"
#include "script/threads.h"
#include "sound/sound_state.h"

namespace nivar::script {
namespace {

bool SlotOk(const char* instruction, int32_t slot) {
  // Valid slots are 0 to kMovieSlots - 1. A bad slot is reported with the instruction's name, and
  // the caller then skips the movie call.
  if (slot >= 0 && slot < movie::kMovieSlots) return true;
  ReportError(std::string(instruction) + "指令 : 影片编号请设为0～4 : " + std::to_string(slot));
  return false;
}

Step MovieRelease(Interp&, const Args& a) {
  if (SlotOk("MovieRelease", a.Int(0))) movie::MovieRelease(a.Int(0));
  return Step::kNext;
}

// name, slot, four values kept for the slot, volume, target plane.
Step MovieLoad(Interp&, const Args& a) {
  const std::optional<std::string_view> name = a.Text(0);
  // A missing file name returns without a report; a bad slot is reported. Either way nothing is
  // opened.
  if (!name || !SlotOk("MovieLoad", a.Int(1))) return Step::kNext;
  movie::MovieOpen open;
  open.fileName = *name;
  // Arguments 2 to 5 are copied into the slot's user values in order.
  for (int i = 0; i < 4; ++i) open.user[i] = a.Int(2 + i);
  // With sound disabled the movie opens at volume 0, whatever volume the script gave.
  open.volume = sound::Sound().soundEnabled.load() != 0 ? a.Int(6) : 0;
  open.plane = a.Int(7);
  movie::MovieLoad(a.Int(1), open);
  return Step::kNext;
}

Step MovieControl(Interp&, const Args& a) {
  if (SlotOk("MovieControl", a.Int(0))) movie::MovieControl(a.Int(0), a.Int(1), a.Int(2));
  return Step::kNext;
}

Step VideoOverlayCheck(Interp&, const Args& a) {
  InsertRegister(a.Raw(0), movie::VideoOverlayCheck());
  return Step::kNext;
}

Step MovieSeek(Interp&, const Args& a) {
  if (SlotOk("MovieSeek", a.Int(0))) movie::MovieSeek(a.Int(0), a.Int(1));
  return Step::kNext;
}

Step MoviePositionGet(Interp&, const Args& a) {
  // For a bad slot the destination register is left untouched.
  if (SlotOk("MoviePositionGet", a.Int(0)))
    InsertRegister(a.Raw(1), movie::MoviePositionGet(a.Int(0)));
  return Step::kNext;
}

Step MoviePauseAll(Interp&, const Args&) {
  movie::MoviePauseAll();
  return Step::kNext;
}

Step MovieResumeAll(Interp&, const Args&) {
  movie::MovieResumeAll();
  return Step::kNext;
}

Step VideoStateGet(Interp&, const Args& a) {
  if (!SlotOk("VideoStateGet", a.Int(0))) return Step::kNext;
  const int state = movie::VideoStateGet(a.Int(0));
  // A state outside kMoviePlaying to kMovieClosed is reported and not stored, so the register
  // keeps its old value.
  if (state < movie::kMoviePlaying || state > movie::kMovieClosed) {
    ReportError("VideoStateGet指令取得了不明值。取得编号 = " + std::to_string(state));
    return Step::kNext;
  }
  InsertRegister(a.Raw(1), state);
  return Step::kNext;
}

Step MovieSizeGet(Interp&, const Args& a) {
  int width = 0, height = 0;
  // Both registers are written only when the slot is valid and the size query succeeds.
  if (!SlotOk("MovieSizeGet", a.Int(0)) || !movie::MovieSizeGet(a.Int(0), &width, &height))
    return Step::kNext;
  InsertRegister(a.Raw(1), width);
  InsertRegister(a.Raw(2), height);
  return Step::kNext;
}

// The movie subsystem waits and holds the frame tick through the script engine.
void ConnectMovies() {
  movie::MovieHooks& hooks = movie::Hooks();
  // The movie code's sleep reports true when SleepChecked returns nonzero.
  hooks.sleepChecked = [](uint32_t ms) { return SleepChecked(static_cast<int32_t>(ms)) != 0; };
  // Writes the value into the script register :AutoIntLayer.
  hooks.setAutoIntLayer = [](int32_t value) { InsertRegister(":AutoIntLayer", value); };
  movie::StartMovies();
}

// The hooks are registered while static objects are initialised; the bool itself is never read.
[[maybe_unused]] const bool kMovieHooks = [] {
  AddHook(Hook::kScriptStart, &ConnectMovies);
  AddHook(Hook::kThreadZeroStart, &movie::MovieInitThread);
  AddHook(Hook::kThreadZeroEnd, &movie::MovieCloseAll);
  AddHook(Hook::kGameReset, &movie::ResetMoviesForNewGame);
  return true;
}();

const InstructionRegistrar kMovies{{
    {60, "MovieRelease", "i", &MovieRelease},
    {61, "MovieLoad", "tiiiiiii", &MovieLoad},
    {62, "MovieControl", "iii", &MovieControl},
    {63, "VideoOverlayCheck", "v", &VideoOverlayCheck},
    {64, "MovieSeek", "ii", &MovieSeek},
    {65, "MoviePositionGet", "iv", &MoviePositionGet},
    {66, "MoviePauseAll", "", &MoviePauseAll},
    {67, "MovieResumeAll", "", &MovieResumeAll},
    {68, "VideoStateGet", "iv", &VideoStateGet},
    {69, "MovieSizeGet", "ivv", &MovieSizeGet},
}};

}  // namespace
}  // namespace nivar::script
