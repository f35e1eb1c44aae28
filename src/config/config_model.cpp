// The configuration window's rules.
#include "config/config_model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/encoding.h"

namespace nivar::config {
namespace {

using Field = int32_t ConfigValues::*;

enum class Kind { kChoice, kBar };

struct Control {
  std::string_view name;
  Field field;
  Kind kind;
  // For bars this is kBarMax, and Set clamps both kinds to 0..last.
  int32_t last;   // choices 0..last
  bool disabled;  // shown but not to be changed
};

// Set, Scroll and FindControl look controls up here by name with a linear search; a name missing
// from this table cannot be set or scrolled.
constexpr std::array kControls = {
    // Display page.
    Control{"fullScreen", &ConfigValues::fullScreen, Kind::kChoice, 1, false},
    Control{"cursorKind", &ConfigValues::cursorKind, Kind::kChoice, 2, false},
    Control{"effectSpeedFlg", &ConfigValues::effectSpeedFlg, Kind::kChoice, 2, false},
    Control{"rightClickAction", &ConfigValues::rightClickAction, Kind::kChoice, 1, true},
    Control{"keyboardCursorMode", &ConfigValues::keyboardCursorMode, Kind::kChoice, 1, false},
    Control{"noEffectsOnClick", &ConfigValues::noEffectsOnClick, Kind::kChoice, 1, false},
    Control{"hideFrameWhileSkipping", &ConfigValues::hideFrameWhileSkipping, Kind::kChoice, 1,
            true},
    Control{"waitForVerticalSync", &ConfigValues::waitForVerticalSync, Kind::kChoice, 1, false},
    // Text page.
    Control{"fontChoice", &ConfigValues::fontChoice, Kind::kChoice, 1, false},
    Control{"readTextColour", &ConfigValues::readTextColour, Kind::kChoice, 1, false},
    Control{"selectEndFlg", &ConfigValues::selectEndFlg, Kind::kChoice, 1, false},
    Control{"skipReadAutomatically", &ConfigValues::skipReadAutomatically, Kind::kChoice, 1, false},
    Control{"skipUnread", &ConfigValues::skipUnread, Kind::kChoice, 1, false},
    Control{"voiceTextInStep", &ConfigValues::voiceTextInStep, Kind::kChoice, 1, false},
    Control{"autoWaitsForVoice", &ConfigValues::autoWaitsForVoice, Kind::kChoice, 1, false},
    Control{"fadeIn", &ConfigValues::fadeIn, Kind::kChoice, 1, false},
    Control{"clickStopsVoice", &ConfigValues::clickStopsVoice, Kind::kChoice, 1, false},
    Control{"mouseAutoMoveFlg", &ConfigValues::mouseAutoMoveFlg, Kind::kChoice, 1, false},
    Control{"mesSpeed", &ConfigValues::mesSpeed, Kind::kBar, kBarMax, false},
    Control{"autoSpeed", &ConfigValues::autoSpeed, Kind::kBar, kBarMax, false},
    Control{"skipWait", &ConfigValues::skipWait, Kind::kBar, kBarMax, false},
    // Sound page.
    Control{"musicVolume", &ConfigValues::musicVolume, Kind::kBar, kBarMax, false},
    Control{"voiceVolume", &ConfigValues::voiceVolume, Kind::kBar, kBarMax, false},
    Control{"effectVolume", &ConfigValues::effectVolume, Kind::kBar, kBarMax, false},
    Control{"movieVolume", &ConfigValues::movieVolume, Kind::kBar, kBarMax, false},
    Control{"soundEnabled", &ConfigValues::soundEnabled, Kind::kChoice, 1, false},
    Control{"soundOperationMode", &ConfigValues::soundOperationMode, Kind::kChoice, 2, false},
    // System page.
    Control{"frameRateMode", &ConfigValues::frameRateMode, Kind::kChoice, 2, false},
};

// Indexed by SoundBar, so the order must match that enum: music, voice, effect, movie.
constexpr Field kBarFields[kSoundBars] = {&ConfigValues::musicVolume, &ConfigValues::voiceVolume,
                                          &ConfigValues::effectVolume, &ConfigValues::movieVolume};

// Preview and RestoreVolumes apply the music bar to channels 0 and 1, the effect bar to 2..5 and
// the voice bar to 6; RestartLoopedChannels also treats channels 0 and 1 as music.
constexpr int kMusicChannels[] = {0, 1};
constexpr int kEffectChannels[] = {2, 3, 4, 5};
constexpr int kVoiceChannel = 6;

const Control* FindControl(std::string_view name) {
  for (const Control& c : kControls)
    if (c.name == name) return &c;
  return nullptr;
}

// "voiceSwitches[N]" to N; -1 for other names.
int VoiceSwitchIndex(std::string_view name) {
  constexpr std::string_view kStem = "voiceSwitches[";
  if (!name.starts_with(kStem) || !name.ends_with(']')) return -1;
  const std::string_view digits = name.substr(kStem.size(), name.size() - kStem.size() - 1);
  int n = -1;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The number must fill the brackets exactly: "voiceSwitches[2x]" is rejected. A negative index
  // such as "voiceSwitches[-1]" parses, returns -1, and is then treated as an ordinary name that
  // FindControl does not know.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return -1;
  return n;
}

bool ParseInt(const std::string& word, int32_t* out) {
  // from_chars leaves *out unchanged on failure, and the word must parse completely: "12"
  // succeeds, while "12a", " 12" and "" fail.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && end == word.data() + word.size() && !word.empty();
}

// The tick of a frame-rate mode, the unit of the text sample's pace (the input thread's period).
uint32_t TickPeriodMs(int32_t frameRateMode) {
  // Mode 1 gives 24, mode 2 gives 16, and any other value, including an out-of-range one, falls
  // back to 32.
  switch (frameRateMode) {
    case 1:
      return 24;
    case 2:
      return 16;
    default:
      return 32;
  }
}

int32_t RecordInt(const platform::ProcessorRecord& record, size_t offset) {
  int32_t v;
  // memcpy reads the field at any byte offset without relying on the record's alignment.
  std::memcpy(&v, record.data() + offset, sizeof v);
  return v;
}

uint32_t RecordMBytes(const platform::ProcessorRecord& record, size_t offset) {
  uint32_t v;
  std::memcpy(&v, record.data() + offset, sizeof v);
  // Integer division truncates: a stored 2048000000 gives 2000, and any value below the divisor
  // gives 0.
  return v / 1024000u;
}

bool IsWebAddress(std::string_view url) {
  const auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  const std::string head = lower(url.substr(0, 8));
  const size_t scheme = head.starts_with("https://") ? 8 : head.starts_with("http://") ? 7 : 0;
  if (scheme == 0 || url.size() == scheme) return false;
  // Spaces, control bytes and DEL anywhere are refused; bytes of 0x80 and above pass, so UTF-8
  // text is kept.
  return std::none_of(url.begin(), url.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

// The first `count` characters of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, int count) {
  size_t end = 0;
  // Each pass moves past one lead byte and then past every continuation byte of form 10xxxxxx, so
  // count counts characters, not bytes; a count larger than the text returns the whole text.
  for (int n = 0; n < count && end < text.size(); ++n) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace

int32_t ScrollBar(int32_t value, ScrollStep step) {
  int32_t delta = 0;
  switch (step) {
    case ScrollStep::kLineUp:
      delta = -1;
      break;
    case ScrollStep::kLineDown:
      delta = 1;
      break;
    case ScrollStep::kPageUp:
      delta = -kBarPage;
      break;
    case ScrollStep::kPageDown:
      delta = kBarPage;
      break;
  }
  // The value is clamped before the step is added, so an out-of-range input still moves from the
  // nearest end: 130 with kLineDown gives 100, and 10 with kPageUp gives 0.
  return std::clamp(std::clamp(value, 0, kBarMax) + delta, 0, kBarMax);
}

std::string AutoSpeedLabel(int32_t value) {
  char text[32];
  // Worked example: value 30 gives (100 - 30) * 100 / 1000.0 = 7.0, printed as "7.0" followed by
  // the unit.
  std::snprintf(text, sizeof text, "%.1f秒", (100 - value) * 100 / 1000.0);
  return text;
}

std::string SkipWaitLabel(int32_t value) {
  char text[32];
  // Value 30 shows 70; value 100 shows 0.
  std::snprintf(text, sizeof text, "%d毫秒", 100 - value);
  return text;
}

ConfigModel::ConfigModel(ConfigServices& services)
    : services_(services),
      values_(services.LoadSettings()),
      opened_(values_),
      performance_(services) {
  // A damaged save may hold any page number.
  page_ = values_.configPage >= 0 && values_.configPage < kConfigPages ? values_.configPage : 0;
}

bool ConfigModel::SetPage(int page) {
  if (page < 0 || page >= kConfigPages) return false;
  page_ = page;
  // The page is written both into the edited values and through StorePage at once; PressOk copies
  // configPage back from storage, so it does not depend on OK being pressed.
  values_.configPage = page;
  services_.StorePage(page);
  return true;
}

bool ConfigModel::Set(std::string_view name, int32_t value, std::string* error) {
  const int voice = VoiceSwitchIndex(name);
  if (voice >= 0) {
    // VoiceBoxes depends on the current voiceCount, so the upper bound can differ between games.
    if (voice >= VoiceBoxes() || (value != 0 && value != 1)) {
      *error = "set " + std::string(name) + ": the voice page has boxes 0.." +
               std::to_string(VoiceBoxes() - 1) + ", each 0 or 1";
      return false;
    }
    values_.voiceSwitches[voice] = value;
    return true;
  }
  const Control* c = FindControl(name);
  if (c == nullptr) {
    *error = "set: no setting named \"" + std::string(name) + "\"";
    return false;
  }
  if (c->disabled) {
    *error = "set " + std::string(name) + ": the control is shown disabled";
    return false;
  }
  if (c->kind == Kind::kChoice && (value < 0 || value > c->last)) {
    *error = "set " + std::string(name) + ": " + std::to_string(value) + " is not within 0.." +
             std::to_string(c->last);
    return false;
  }
  // For a choice the range was checked above and this clamp changes nothing; for a bar it turns
  // 150 into 100 and -5 into 0, like a drag past an end.
  values_.*(c->field) = std::clamp(value, 0, c->last);
  // Only bars preview, and only the three sound bars have an effect in Preview.
  if (c->kind == Kind::kBar) Preview(name);
  return true;
}

bool ConfigModel::Scroll(std::string_view name, ScrollStep step, std::string* error) {
  const Control* c = FindControl(name);
  // Radio and box names are refused here as well as unknown ones, since only bars have scroll
  // steps.
  if (c == nullptr || c->kind != Kind::kBar) {
    *error = "scroll: no bar named \"" + std::string(name) + "\"";
    return false;
  }
  values_.*(c->field) = ScrollBar(values_.*(c->field), step);
  Preview(name);
  return true;
}

void ConfigModel::Preview(std::string_view name) {
  if (name == "musicVolume") {
    for (int ch : kMusicChannels) services_.SetChannelVolume(ch, values_.musicVolume);
  } else if (name == "effectVolume") {
    for (int ch : kEffectChannels) services_.SetChannelVolume(ch, values_.effectVolume);
  } else if (name == "voiceVolume") {
    services_.SetChannelVolume(kVoiceChannel, values_.voiceVolume);
  }
  // The movie volume reaches the next movie opened; the text page's bars have no preview.
}

// Called by both OK and Cancel, so the channel volumes previewed while dragging are replaced by
// the volumes that end up stored.
void ConfigModel::RestoreVolumes(const ConfigValues& stored) {
  for (int ch : kMusicChannels) services_.SetChannelVolume(ch, stored.musicVolume);
  for (int ch : kEffectChannels) services_.SetChannelVolume(ch, stored.effectVolume);
  services_.SetChannelVolume(kVoiceChannel, stored.voiceVolume);
}

// Stopping records command 4 on the channels; the records keep what the game last played, so
// switching sound on again (or a save taken meanwhile) still finds the looped music.
void ConfigModel::StopGameChannelsKeepingRecords() {
  // The records are read before the stops, since each stop rewrites its channel's record; writing
  // the snapshot back restores them.
  const sound::ChannelRecords records = services_.ChannelRecords();
  for (int ch = 0; ch < sound::kRecordedChannels; ++ch)
    services_.SoundCommand("", sound::kStopChannel, ch, 0, 0);
  services_.WriteChannelRecords(records);
}

void ConfigModel::RestartLoopedChannels(const ConfigValues& stored) {
  const sound::ChannelRecords records = services_.ChannelRecords();
  for (int ch = 0; ch < sound::kRecordedChannels; ++ch) {
    // Only channels recorded as playing looped are restarted; one-shot sounds are left silent.
    if (records.commands[ch] != sound::kPlayLooped) continue;
    // strnlen keeps a name that fills the record field without a NUL inside its bounds.
    const std::string name(records.names[ch], strnlen(records.names[ch], sound::kRecordNameSize));
    services_.SoundCommand(name, sound::kPlayLooped, ch, records.streams[ch],
                           ch <= 1 ? stored.musicVolume : stored.effectVolume);
  }
}

void ConfigModel::PressOk() {
  if (closed_) return;
  // The stored settings are read before anything is stored, so the later soundEnabled comparison
  // sees the state from before OK.
  const ConfigValues before = services_.LoadSettings();
  ConfigValues v = values_;
  // Owned by the page switch and the performance set-up, which store their own.
  v.configPage = before.configPage;
  std::copy(std::begin(before.transitionTimes), std::end(before.transitionTimes),
            v.transitionTimes);
  // useSse always follows the processor record, whatever the window holds.
  v.useSse = platform::RecordHasSse(services_.Processor()) ? 1 : 0;
  // Without the display switch the stored full-screen value is kept; otherwise the window is
  // toggled only when the requested mode differs from the current one.
  if (!services_.CanSwitchDisplay())
    v.fullScreen = before.fullScreen;
  else if ((v.fullScreen != 0) != services_.IsFullScreen())
    services_.ToggleFullScreen();
  // Stops the test sound that PressSoundTest plays on the system channel before the settings are
  // stored.
  services_.SoundCommand("", sound::kStopChannel, kSystemSoundChannel, 0, v.effectVolume);
  services_.StoreSettings(v);
  // Comes after StoreSettings so the cursor follows the kind just stored.
  services_.ApplyCursorKind();
  // Sound switched off stops the game channels; sound switched from off to on restarts looped
  // music at the new volumes; no change leaves the channels alone.
  if (v.soundEnabled == 0)
    StopGameChannelsKeepingRecords();
  else if (before.soundEnabled == 0)
    RestartLoopedChannels(v);
  RestoreVolumes(v);
  values_ = v;
  // closed_ makes later presses of OK or Cancel do nothing and makes Command refuse every word.
  closed_ = true;
}

void ConfigModel::PressCancel() {
  if (closed_) return;
  // Every edit except the voice boxes is dropped by reloading what is stored.
  ConfigValues stored = services_.LoadSettings();
  // The voice page keeps its boxes however the window closes.
  std::copy(std::begin(values_.voiceSwitches), std::end(values_.voiceSwitches),
            stored.voiceSwitches);
  // Storing is needed so the kept voice boxes persist, even though the other values are unchanged.
  services_.StoreSettings(stored);
  RestoreVolumes(stored);
  values_ = stored;
  closed_ = true;
}

void ConfigModel::PressReset() {
  // Only records the question; nothing changes until Answer(true).
  pending_ = Confirmation{"确定要将Config的设定初始化么？", "Config设定变更确认",
                          Confirmation::Action::kReset};
}

void ConfigModel::PressDeleteSaves() {
  pending_ =
      Confirmation{"确定要删除所有的存档么？", "存档清空确认", Confirmation::Action::kDeleteSaves};
}

void ConfigModel::PressAutoSetup() {
  pending_ =
      Confirmation{std::string(kPerformanceQuestion), "确认", Confirmation::Action::kAutoSetup};
}

void ConfigModel::PressManualSetup() {
  pending_ =
      Confirmation{std::string(kPerformanceQuestion), "确认", Confirmation::Action::kManualSetup};
}

void ConfigModel::Answer(bool ok) {
  if (!pending_) return;
  const Confirmation::Action action = pending_->action;
  // The confirmation is cleared before acting, so both answers close it, and an action that opens
  // the performance set-up starts with no confirmation pending.
  pending_.reset();
  if (!ok) return;
  switch (action) {
    case Confirmation::Action::kReset:
      services_.ResetSettings();
      // After a reset the edited values are reloaded from storage, so the window shows the
      // defaults; page_ is left as it is.
      values_ = services_.LoadSettings();
      break;
    case Confirmation::Action::kDeleteSaves:
      services_.DeleteAllSlotSaves();
      break;
    case Confirmation::Action::kAutoSetup:
      performance_.RunAutomatic();
      break;
    case Confirmation::Action::kManualSetup:
      performance_.OpenManual();
      break;
  }
}

void ConfigModel::PressTextTest() {
  // Pressing again restarts the sample from its empty first step.
  textTestStart_ = services_.TickMs();
}

void ConfigModel::PressSoundTest(SoundBar bar) {
  // Plays at the bar's current edited value, not the stored one, so the test matches what is being
  // previewed.
  services_.SoundCommand(std::string(kTestSound), sound::kPlayOnce, kSystemSoundChannel, 0,
                         values_.*kBarFields[bar]);
}

void ConfigModel::PressLink(int which) {
  if (!services_.InternetAvailable() && !services_.InternetAvailable()) {
    services_.ReportError(kNoInternet);
    return;
  }
  // Any value other than 0 selects the company key.
  const char* key = which == 0 ? "BrandHP" : "CompanyHP";
  // The INI string is read as GBK and converted to UTF-8 before it is checked and opened.
  const std::string url = platform::GbkToUtf8(services_.ReadConfigString("SystemState", key));
  // The opener would also start local programs and files; only web pages are meant.
  if (!IsWebAddress(url)) {
    services_.ReportError("NIVAR.INI: \"" + std::string(key) + "\" = \"" + url +
                          "\" is not an http:// or https:// address");
    return;
  }
  services_.OpenUrl(url);
}

std::vector<TextTestStep> ConfigModel::TextTestSteps() const {
  // Worked example: mesSpeed 40 gives p = 60; with fadeIn set p becomes 15; with frame-rate mode 0
  // the delay is 32 * 60 / 6 = 320 ms, or 80 ms with fade-in.
  int32_t p = 100 - std::clamp(values_.mesSpeed, 0, kBarMax);
  if (values_.fadeIn != 0) p /= 4;
  const uint32_t delay = TickPeriodMs(opened_.frameRateMode) * static_cast<uint32_t>(p) / 6;
  std::vector<TextTestStep> steps;
  // Step i shows the first i characters, so step 0 is empty; with seven steps and a five-character
  // string, the last two steps both show the whole string, and only the last has delay 0.
  for (int i = 0; i < kTextTestSteps; ++i)
    steps.push_back({Utf8Prefix(kTextTestString, i), i + 1 < kTextTestSteps ? delay : 0});
  return steps;
}

std::string ConfigModel::TextSample() const {
  if (!textTestStart_) return {};
  // Unsigned subtraction still gives the right elapsed time if the tick counter wrapped after the
  // press.
  uint32_t elapsed = services_.TickMs() - *textTestStart_;
  const std::vector<TextTestStep> steps = TextTestSteps();
  for (const TextTestStep& step : steps) {
    // Worked example: with 320 ms steps and 700 ms elapsed, steps 0 and 1 use up 640 ms and step 2
    // is shown, which is the first two characters.
    if (step.delayMs == 0 || elapsed < step.delayMs) return step.text;
    elapsed -= step.delayMs;
  }
  return steps.back().text;
}

std::string ConfigModel::ProcessorText() const {
  namespace off = platform::processor_offsets;
  const platform::ProcessorRecord r = services_.Processor();
  float mhz;
  // The clock speed is stored as a float inside the byte record and copied out by memcpy, like the
  // integer fields.
  std::memcpy(&mhz, r.data() + off::kClockMhz, sizeof mhz);
  char text[160];
  std::snprintf(
      text, sizeof text, "[%.2f]MHz Type[%d]  Family[%d]  Model[%d]  Stepping[%d]  Brand[%d]",
      static_cast<double>(mhz), RecordInt(r, off::kType), RecordInt(r, off::kFamily),
      RecordInt(r, off::kModel), RecordInt(r, off::kStepping), RecordInt(r, off::kBrandIndex));
  return text;
}

std::string ConfigModel::MemoryText() const {
  namespace off = platform::processor_offsets;
  const platform::ProcessorRecord r = services_.Processor();
  char text[160];
  // The fields are unsigned byte counts (a larger memory reads as 4 GB), never negative.
  std::snprintf(text, sizeof text, "内存总容量  [%u]MByte 可用内存量  [%u]MByte",
                RecordMBytes(r, off::kTotalMemory), RecordMBytes(r, off::kAvailableMemory));
  return text;
}

std::string ConfigModel::ExtensionsText() const {
  namespace off = platform::processor_offsets;
  const platform::ProcessorRecord r = services_.Processor();
  char text[160];
  std::snprintf(text, sizeof text, "MMX[%d]  SSE[%d]  SSE2[%d]  SSE3[%d]  3DNow[%d]  3DNowExt[%d]",
                RecordInt(r, off::kMmx), RecordInt(r, off::kSse), RecordInt(r, off::kSse2),
                RecordInt(r, off::kSse3), RecordInt(r, off::k3DNow), RecordInt(r, off::k3DNowExt));
  return text;
}

std::string ConfigModel::OsText() const {
  const std::string gbk = services_.OsText();
  // The text is cut at its first NUL; without one, find returns npos and substr keeps the whole
  // string.
  return platform::GbkToUtf8(std::string_view(gbk).substr(0, gbk.find('\0')));
}

bool ConfigModel::Press(std::string_view button, std::string* error) {
  if (button == "ok") {
    PressOk();
  } else if (button == "cancel") {
    PressCancel();
  } else if (button == "reset") {
    PressReset();
  } else if (button == "deleteSaves") {
    PressDeleteSaves();
  } else if (button == "textTest") {
    PressTextTest();
  } else if (button == "autoSetup") {
    PressAutoSetup();
  } else if (button == "manualSetup") {
    PressManualSetup();
  } else if (button == "link0" || button == "link1") {
    PressLink(button == "link0" ? 0 : 1);
  } else if (button.size() == 10 && button.starts_with("soundTest") && button[9] >= '0' &&
             button[9] < '0' + kSoundBars) {
    PressSoundTest(static_cast<SoundBar>(button[9] - '0'));
  } else {
    *error = "press: no button named \"" + std::string(button) + "\"";
    return false;
  }
  return true;
}

bool ConfigModel::Command(const std::vector<std::string>& words, std::string* error) {
  const std::string verb = words.empty() ? std::string() : words[0];
  // A closed window refuses every command, including answer and perf.
  if (closed_) {
    *error = "the configuration window is closed";
    return false;
  }
  // A confirmation or the performance set-up is modal: only its own words reach the window.
  if (pending_) {
    if (verb == "answer" && words.size() == 2 && (words[1] == "ok" || words[1] == "cancel")) {
      Answer(words[1] == "ok");
      return true;
    }
    *error = "a confirmation is waiting: answer ok|cancel";
    return false;
  }
  // The word perf is routed to the set-up even while it is closed, where PerformanceSetup::Command
  // answers with its own error.
  if (performance_.stage() != PerformanceSetup::Stage::kClosed || verb == "perf") {
    if (verb != "perf") {
      *error = "the performance set-up is open: perf ...";
      return false;
    }
    return performance_.Command(std::vector<std::string>(words.begin() + 1, words.end()), error);
  }
  int32_t n = 0;
  // A page word that is not a number falls through to the unknown-command message, while a number
  // out of range gets the page message.
  if (verb == "page" && words.size() == 2 && ParseInt(words[1], &n)) {
    if (SetPage(n)) return true;
    *error = "page: " + words[1] + " is not within 0..6";
    return false;
  }
  // set with any other word count is also reported as an unknown command.
  if (verb == "set" && words.size() == 3) {
    if (!ParseInt(words[2], &n)) {
      *error = "set " + words[1] + ": \"" + words[2] + "\" is not a number";
      return false;
    }
    return Set(words[1], n, error);
  }
  if (verb == "scroll" && words.size() == 3) {
    static constexpr std::pair<std::string_view, ScrollStep> kSteps[] = {
        {"line-", ScrollStep::kLineUp},
        {"line+", ScrollStep::kLineDown},
        {"page-", ScrollStep::kPageUp},
        {"page+", ScrollStep::kPageDown}};
    for (const auto& [word, step] : kSteps)
      if (words[2] == word) return Scroll(words[1], step, error);
    *error = "scroll " + words[1] + ": \"" + words[2] + "\" is not line+|line-|page+|page-";
    return false;
  }
  if (verb == "press" && words.size() == 2) return Press(words[1], error);
  *error =
      "ui: unknown command \"" + verb +
      "\" (page N, set NAME VALUE, scroll NAME STEP, press BUTTON, answer ok|cancel, perf ...)";
  return false;
}

}  // namespace nivar::config
