// Builds script files for tests: a label table and a body, as a loose file or scrambled for the
// script pack.
#pragma once

#include <string>
#include <vector>

#include "archive/pack_format.h"
#include "archive/script_codec.h"

namespace nivar::testing {

struct ScriptSource {
  std::vector<archive::ScriptLabel> labels;
  std::string body;
};

// Header and body as a loose file holds them. Throws on a bad label.
std::string BuildScriptFile(const ScriptSource& source);

// The same with the body scrambled as the script pack holds it. Throws when the body has odd
// length and a last byte that cannot be scrambled.
std::string BuildPackedScript(const ScriptSource& source,
                              const archive::ScriptKey& key = archive::DefaultScriptKey());

}  // namespace nivar::testing
