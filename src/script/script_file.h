// Script files: loading one into a thread's buffers (a loose file first, else the script pack)
// and finding a label in the loaded label table.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/msvc_rand.h"
#include "archive/script_codec.h"

namespace nivar::script {

inline constexpr int kScriptThreadCount = 20;
inline constexpr size_t kScriptBodySize = 500000;

// A body as loaded, followed by one NUL so that execution never runs past the loaded text into an
// earlier script's leftovers.
struct ScriptBody {
  uint8_t text[kScriptBodySize + 1];
};

struct ScriptFileState {
  uint8_t headers[kScriptThreadCount][archive::kScriptHeaderSize];  // label tables as loaded
  ScriptBody bodies[kScriptThreadCount];
  uint32_t bodyLengths[kScriptThreadCount];
  uint8_t staging[kScriptBodySize];  // a whole packed entry before it is split
  std::atomic<bool> trace;           // debug mode 1: loads are written to the thread's trace
};

// Zero-initialised on first use, never destroyed.
ScriptFileState& ScriptFiles();

// The calling thread's runtime generator (initial state 1): loading a packed script seeds it from
// the body's last byte, and the script Random instruction draws from it.
archive::MsvcRand& ThreadRand();

// Loads `name` into `body` and thread `threadNo`'s label table. 1 on success; 0 after reporting
// when the name is in neither place or the file is malformed (then nothing changes).
int LoadScript(std::string_view name, ScriptBody& body, int threadNo);

// Loads `name` into a buffer that belongs to no thread (the history re-reads lines so): no
// thread's label table or generator changes. Reports as LoadScript does, naming `threadNo`.
// The body's length, or -1.
int64_t LoadScriptBody(std::string_view name, ScriptBody& body, int threadNo);

// Writes the offset of label `name` (case-sensitive) to *pc and returns 1; otherwise reports and
// returns 0 with *pc unchanged.
int FindLabel(std::string_view name, int32_t* pc, int threadNo);

}  // namespace nivar::script
