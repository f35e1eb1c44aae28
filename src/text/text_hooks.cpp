#include "text/text_hooks.h"

namespace nivar::text {

// One TextHooks shared by every caller, created on first use.
TextHooks& Hooks() {
  static TextHooks hooks;
  return hooks;
}

}  // namespace nivar::text
