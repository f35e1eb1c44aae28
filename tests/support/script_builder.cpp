/*
 * Builds a script file as the encoded label header followed by the body; the packed form then
 * scrambles, in place, only the bytes after kScriptHeaderSize, so the header stays as encoded and
 * the file keeps its length.
 */
#include "support/script_builder.h"

#include <stdexcept>

namespace nivar::testing {

std::string BuildScriptFile(const ScriptSource& source) {
  std::string header, error;
  if (!archive::EncodeScriptHeader(source.labels, &header, &error)) {
    throw std::invalid_argument(error);
  }
  return header + source.body;
}

std::string BuildPackedScript(const ScriptSource& source, const archive::ScriptKey& key) {
  std::string file = BuildScriptFile(source);
  auto* body = reinterpret_cast<uint8_t*>(file.data()) + archive::kScriptHeaderSize;
  if (!archive::ScrambleScriptBody(body, source.body.size(), key)) {
    throw std::invalid_argument("body's last byte cannot be scrambled at odd length");
  }
  return file;
}

}  // namespace nivar::testing
