// Turns a script source (UTF-8 or GBK text) into a script file: the 3600-byte label table and
// the body in GBK with CR LF line ends. Labels are the body's own "$name" lines; a jump to one
// continues at its '$', so the label statement itself runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/pack_format.h"
#include "archive/script_codec.h"

namespace nivar::scripttool {

enum class SourceEncoding { kAuto, kUtf8, kGbk };

struct CompileOptions {
  SourceEncoding encoding = SourceEncoding::kAuto;
  bool scramble = false;  // as the script pack stores it
  archive::ScriptKey key = archive::DefaultScriptKey();
  std::string sourceName = "source";  // for messages
};

struct CompiledScript {
  std::string file;  // header + body
  std::vector<archive::ScriptLabel> labels;
  size_t bodyLength = 0;
};

// False with `error` ("<source>:<line>: <what>") when the source cannot become a script file.
bool CompileScript(std::string_view source, const CompileOptions& options, CompiledScript* out,
                   std::string* error);

// True when `bytes` is well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace nivar::scripttool
