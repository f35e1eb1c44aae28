/*
 * Text() hands every caller one shared TextState, built on first call.
 */
#include "text/text_state.h"

namespace nivar::text {

TextState& Text() {
  static TextState state{};
  return state;
}

}  // namespace nivar::text
