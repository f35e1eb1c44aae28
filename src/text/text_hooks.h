// What text asks of the script engine above it, filled by the script engine when it starts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nivar::text {

struct TextHooks {
  // The text of a variable (a Char register's text, an Int's decimal form); nothing when no
  // variable has that name. Unset: no variables.
  std::function<std::optional<std::string>(std::string_view name)> variableText;
};

TextHooks& Hooks();

}  // namespace nivar::text
