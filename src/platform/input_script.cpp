#include "platform/input_script.h"

#include <algorithm>
#include <sstream>

#include "platform/key_codes.h"

namespace nivar::platform {
namespace {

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

// Appends the events of one line; false with a reason when the line is malformed.
bool ParseLine(std::istringstream& in, uint32_t at, std::vector<TimedEvent>* out,
               std::string* why) {
  using Kind = DisplayEvent::Kind;
  std::string verb;
  in >> verb;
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
      out->push_back({at + kClickHoldMs, e});
    }
  } else if (verb == "wheel") {
    std::string dir;
    int steps = 1;
    if (!(in >> dir) || (dir != "up" && dir != "down")) return Fail(why, "wheel up|down");
    if (!(in >> steps)) steps = 1;
    if (steps < 1 || steps > 100) return Fail(why, "wheel steps must be 1..100");
    DisplayEvent e = Make(Kind::kWheel);
    e.wheel = dir == "up" ? 1 : -1;
    for (int i = 0; i < steps; ++i) out->push_back({at, e});
  } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
    std::string name;
    in >> name;
    int code = keys::CodeFromName(name);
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
    out->push_back({at, Make(Kind::kCloseRequested)});
  } else {
    return Fail(why, "unknown event '" + verb + "'");
  }
  std::string rest;
  if (in >> rest) return Fail(why, "unexpected '" + rest + "'");
  return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<TimedEvent>* events,
                      std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  std::vector<TimedEvent> parsed;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream in(line);
    long long at = -1;
    std::string why;
    if (!(in >> at) || at < 0 || at > 0x7FFFFFFF) {
      why = "a time in milliseconds must come first";
    } else if (ParseLine(in, static_cast<uint32_t>(at), &parsed, &why)) {
      continue;
    }
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  }
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.atMs < b.atMs; });
  *events = std::move(parsed);
  return true;
}

InputScript::InputScript(std::vector<TimedEvent> events) : events_(std::move(events)) {}

bool InputScript::Next(uint32_t elapsedMs, DisplayEvent* event) {
  if (next_ >= events_.size() || events_[next_].atMs > elapsedMs) return false;
  *event = events_[next_++].event;
  return true;
}

uint32_t InputScript::MsUntilNext(uint32_t elapsedMs) const {
  if (next_ >= events_.size()) return 0xFFFFFFFFu;
  return events_[next_].atMs > elapsedMs ? events_[next_].atMs - elapsedMs : 0;
}

}  // namespace nivar::platform
