/*
 * Parses a text script of timed input into TimedEvents and replays them. Each line is a time in
 * milliseconds and a verb for the mouse, wheel, keys, focus, close, ui or text, and a bare wait
 * line starts a new segment. ParseInputScript tags events with their segment, stops at the first
 * bad line with its number, and sorts events by segment, then time. InputScript::Next hands them
 * out: times count from the start of their segment. A new segment starts only after the player's
 * wait count has moved since the last counted event. A mouse release is held back while its press
 * is still pending.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "platform/key_codes.h"

namespace nivar::platform {
namespace {

// The delay from a press to its release for click, key and alt+return, each of which expands into
// a press and a release.
constexpr uint32_t kClickHoldMs = 50;

bool ParseButton(const std::string& word, MouseButton* button) {
  if (word == "left")
    *button = MouseButton::kLeft;
  else if (word == "middle")
    *button = MouseButton::kMiddle;
  else if (word == "right")
    *button = MouseButton::kRight;
  else
    return false;
  return true;
}

bool Fail(std::string* why, std::string reason) {
  *why = std::move(reason);
  return false;
}

DisplayEvent Make(DisplayEvent::Kind kind) {
  DisplayEvent e;
  e.kind = kind;
  return e;
}

// A well-formed UTF-8 sequence, no overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte must lie inside the text, so a 3-byte lead in the final two
    // positions fails.
    if (i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      code = (code << 6) | (t & 0x3F);
    }
    // The smallest code point for each length, so an overlong form such as E0 80 80, which decodes
    // to 0, is rejected.
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// The quoted text that ends the line: "..." with \" and \\ as the only escapes.
bool ParseQuoted(std::istringstream& in, std::string* text, std::string* why) {
  std::string rest;
  std::getline(in, rest);
  const size_t open = rest.find_first_not_of(" \t");
  if (open == std::string::npos || rest[open] != '"') return Fail(why, "text must be quoted");
  size_t i = open + 1;
  text->clear();
  // A backslash steps past itself, so the escaped quote or backslash is added as it is and cannot
  // close the text.
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] == '\\') {
      if (i + 1 >= rest.size() || (rest[i + 1] != '"' && rest[i + 1] != '\\')) {
        return Fail(why, "only \\\" and \\\\ may follow a backslash");
      }
      ++i;
    }
    text->push_back(rest[i]);
  }
  if (i >= rest.size()) return Fail(why, "missing closing quote");
  const size_t after = rest.find_first_not_of(" \t", i + 1);
  // Only spaces or tabs may follow the closing quote.
  if (after != std::string::npos) return Fail(why, "unexpected '" + rest.substr(after) + "'");
  if (!IsUtf8(*text)) return Fail(why, "text is not UTF-8");
  return true;
}

// Appends the events of one line; false with a reason when the line is malformed.
bool ParseLine(std::istringstream& in, uint32_t at, std::vector<TimedEvent>* out,
               std::string* why) {
  using Kind = DisplayEvent::Kind;
  std::string verb;
  in >> verb;
  // Reads x then y from the rest of the line; false if either is missing or is not a number.
  auto position = [&](DisplayEvent* e) { return static_cast<bool>(in >> e->x >> e->y); };
  if (verb == "move") {
    DisplayEvent e = Make(Kind::kMouseMove);
    if (!position(&e)) return Fail(why, "move needs x y");
    out->push_back({at, e});
  } else if (verb == "down" || verb == "up" || verb == "click") {
    std::string word;
    DisplayEvent e = Make(verb == "up" ? Kind::kMouseUp : Kind::kMouseDown);
    if (!(in >> word) || !ParseButton(word, &e.button)) return Fail(why, "unknown button");
    bool hasPosition = position(&e);
    // down and up may leave out the position. When a position is given, a move to it comes first
    // at the same time.
    if (verb == "click" && !hasPosition) return Fail(why, "click needs x y");
    if (hasPosition) {
      DisplayEvent move = Make(Kind::kMouseMove);
      move.x = e.x;
      move.y = e.y;
      out->push_back({at, move});
    }
    out->push_back({at, e});
    if (verb == "click") {
      e.kind = Kind::kMouseUp;
      // The release keeps the press's button and position and comes kClickHoldMs later, so "100
      // click left 5 6" gives a move and a press at 100 and a release at 150.
      out->push_back({at + kClickHoldMs, e});
    }
  } else if (verb == "wheel") {
    std::string dir;
    int steps = 1;
    if (!(in >> dir) || (dir != "up" && dir != "down")) return Fail(why, "wheel up|down");
    // A missing count means one step.
    if (!(in >> steps)) steps = 1;
    if (steps < 1 || steps > 100) return Fail(why, "wheel steps must be 1..100");
    DisplayEvent e = Make(Kind::kWheel);
    e.wheel = dir == "up" ? 1 : -1;
    // Each step is its own event of wheel +1 or -1, all at the same time.
    for (int i = 0; i < steps; ++i) out->push_back({at, e});
  } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
    std::string name;
    in >> name;
    int code = keys::CodeFromName(name);
    // A negative code means the name is not a known key.
    if (code < 0) return Fail(why, "unknown key '" + name + "'");
    DisplayEvent e = Make(verb == "keyup" ? Kind::kKeyUp : Kind::kKeyDown);
    e.key = code;
    out->push_back({at, e});
    if (verb == "key") {
      e.kind = Kind::kKeyUp;
      out->push_back({at + kClickHoldMs, e});
    }
  } else if (verb == "alt+return") {
    DisplayEvent e = Make(Kind::kKeyDown);
    e.key = keys::kReturn;
    e.alt = true;
    out->push_back({at, e});
    e.kind = Kind::kKeyUp;
    out->push_back({at + kClickHoldMs, e});
  } else if (verb == "focus") {
    std::string dir;
    in >> dir;
    if (dir != "in" && dir != "out") return Fail(why, "focus in|out");
    out->push_back({at, Make(dir == "in" ? Kind::kFocusGained : Kind::kFocusLost)});
  } else if (verb == "close") {
    DisplayEvent e = Make(Kind::kCloseRequested);
    // Any word after close becomes the event text, and only cancel is allowed. A bare close leaves
    // the text empty.
    if (in >> e.text && e.text != "cancel") return Fail(why, "close takes only 'cancel'");
    out->push_back({at, e});
  } else if (verb == "ui") {
    DisplayEvent e = Make(Kind::kToolCommand);
    std::getline(in, e.text);
    const size_t first = e.text.find_first_not_of(" \t");
    if (first == std::string::npos) return Fail(why, "ui needs a command");
    // The command is trimmed at both ends, and spaces inside it stay.
    e.text = e.text.substr(first, e.text.find_last_not_of(" \t") + 1 - first);
    if (!IsUtf8(e.text)) return Fail(why, "ui command is not UTF-8");
    out->push_back({at, e});
    // getline took the rest of the line, so the check for extra words below is not needed.
    return true;
  } else if (verb == "text" || verb == "compose") {
    DisplayEvent e = Make(verb == "text" ? Kind::kTextInput : Kind::kTextEditing);
    if (!ParseQuoted(in, &e.text, why)) return false;
    if (verb == "text" && e.text.empty()) return Fail(why, "text needs at least one character");
    out->push_back({at, e});
    return true;
  } else {
    return Fail(why, "unknown event '" + verb + "'");
  }
  std::string rest;
  // Any word left over makes the line malformed.
  if (in >> rest) return Fail(why, "unexpected '" + rest + "'");
  return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<TimedEvent>* events,
                      std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  uint32_t segment = 0;
  std::vector<TimedEvent> parsed;
  while (std::getline(lines, line)) {
    ++lineNo;
    // A Windows line end leaves a '\r' that would otherwise stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream in(line);
    std::string first;
    // wait starts the next segment. Times on later lines then count from the moment that segment
    // begins during playback.
    if (in >> first && first == "wait") {
      std::string rest;
      if (!(in >> rest)) {
        ++segment;
        continue;
      }
      *error = "line " + std::to_string(lineNo) + ": wait takes nothing after it";
      return false;
    }
    // The first word was already read, so the stream is cleared of eof or fail and rewound to read
    // it again as the time.
    in.clear();
    in.seekg(0);
    long long at = -1;
    std::string why;
    const size_t before = parsed.size();
    // Times are held to 0..0x7FFFFFFF so the cast to uint32_t keeps the value.
    if (!(in >> at) || at < 0 || at > 0x7FFFFFFF) {
      why = "a time in milliseconds must come first";
    } else if (ParseLine(in, static_cast<uint32_t>(at), &parsed, &why)) {
      // All the events of one line take the segment that was current at that line.
      for (size_t i = before; i < parsed.size(); ++i) parsed[i].segment = segment;
      continue;
    }
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  }
  // stable_sort keeps file order among equal times. For example, "200 key a" followed by "100 move
  // 1 2" sorts as the move at 100, the key press at 200 and its release at 250.
  std::stable_sort(parsed.begin(), parsed.end(), [](const TimedEvent& a, const TimedEvent& b) {
    return a.segment != b.segment ? a.segment < b.segment : a.atMs < b.atMs;
  });
  *events = std::move(parsed);
  return true;
}

InputScript::InputScript(std::vector<TimedEvent> events) : events_(std::move(events)) {}

bool InputScript::Next(uint32_t elapsedMs, uint32_t playerWaits, PendingPresses pending,
                       DisplayEvent* event) {
  // Cleared on every call and set again only when this call holds back a release; MsUntilNext
  // reads it.
  holding_ = false;
  if (next_ >= events_.size()) return false;
  const TimedEvent& e = events_[next_];
  if (e.segment != segment_) {
    // The next segment waits until the player's wait count differs from its value at the last
    // counted event. Its start is then the current time.
    if (playerWaits == waitsAtLastEvent_) return false;
    segment_ = e.segment;
    segmentStart_ = elapsedMs;
  }
  // Widened to 64 bits so a segment start plus a large offset does not wrap.
  if (uint64_t{segmentStart_} + e.atMs > elapsedMs) return false;
  if (e.event.kind == DisplayEvent::Kind::kMouseUp) {
    const bool pressPending = e.event.button == MouseButton::kRight ? pending.right : pending.left;
    // A release whose press is still pending waits until kReleaseHoldMs have passed since the last
    // press.
    if (pressPending && elapsedMs - pressedAt_ < kReleaseHoldMs) {
      holding_ = true;
      return false;
    }
  }
  // The press time is kept for the hold check of the release that follows it.
  if (e.event.kind == DisplayEvent::Kind::kMouseDown) pressedAt_ = elapsedMs;
  *event = e.event;
  ++next_;
  // A release follows its press by a fixed delay, by which time the press may already have
  // opened the wait that the next segment is meant to follow.
  if (e.event.kind != DisplayEvent::Kind::kKeyUp && e.event.kind != DisplayEvent::Kind::kMouseUp)
    waitsAtLastEvent_ = playerWaits;
  return true;
}

uint32_t InputScript::MsUntilNext(uint32_t elapsedMs) const {
  constexpr uint32_t kWaitPollMs = 10;
  // With no events left, the largest value is returned.
  if (next_ >= events_.size()) return 0xFFFFFFFFu;
  const TimedEvent& e = events_[next_];
  // While it waits on the player's wait count or on a held release, the due time is unknown, so
  // the caller polls every 10 ms.
  if (e.segment != segment_ || holding_) return kWaitPollMs;
  const uint64_t due = uint64_t{segmentStart_} + e.atMs;
  // For example, a start of 1000, an offset of 250 and an elapsed time of 1100 give 150. A due
  // time already past gives 0.
  return due > elapsedMs ? static_cast<uint32_t>(due - elapsedMs) : 0;
}

}  // namespace nivar::platform
