// Script text turned into a script file for the script targets.
#pragma once

#include <string>
#include <string_view>

#include "archive/script_codec.h"
#include "script_compiler.h"

namespace nivar::fuzz {

// The file as the script compiler makes it from GBK text (labels from its "$name" lines); a
// text the compiler refuses is kept as it stands, behind an empty label table.
inline std::string CompiledScriptFile(std::string_view text) {
  scripttool::CompileOptions options;
  options.encoding = scripttool::SourceEncoding::kGbk;
  scripttool::CompiledScript compiled;
  std::string error;
  if (scripttool::CompileScript(text, options, &compiled, &error)) return compiled.file;
  return std::string(archive::kScriptHeaderSize, '\0') + std::string(text);
}

}  // namespace nivar::fuzz
