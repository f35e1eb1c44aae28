// The scripted-input file: parsed, then handed out as a run would, the game beginning to wait
// for the player now and then and taking its presses at once or late.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivar::platform;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<TimedEvent> events;
  std::string error;
  if (!ParseInputScript(text, &events, &error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const size_t count = events.size();
  InputScript script(std::move(events));
  uint32_t now = 0, waits = 0;
  size_t handed = 0;
  PendingPresses pending;
  // Each event is handed out once; time runs on until all are gone.
  for (int step = 0; step < 100000 && handed < count; ++step) {
    DisplayEvent e;
    while (script.Next(now, waits, pending, &e)) {
      if (++handed > count) __builtin_trap();
      pending.left = step % 3 == 0 && e.kind == DisplayEvent::Kind::kMouseDown;
    }
    const uint32_t next = script.MsUntilNext(now);
    now += next == 0xFFFFFFFF ? 1 : std::min<uint32_t>(next, 5000) + 1;
    if (step % 7 == 0) ++waits;
  }
  return 0;
}
