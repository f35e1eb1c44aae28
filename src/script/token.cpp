#include "script/token.h"

#include "platform/encoding.h"
#include "script/script_state.h"

namespace nivar::script {

int ReadToken(const uint8_t* body, size_t bodySize, int32_t* pc, char* out,
              std::string_view delimiters, size_t* outLength) {
  const bool quoteIsDelimiter = delimiters.find('"') != std::string_view::npos;
  // A NUL ends the loaded text: whatever follows it is an earlier script's leftovers.
  auto ended = [&](size_t at) { return at >= bodySize || body[at] == 0; };
  size_t i = 0;
  size_t p = *pc < 0 ? bodySize : static_cast<size_t>(*pc);
  int result = -1;
  while (!ended(p)) {
    const uint8_t c = body[p];
    if (platform::IsLeadByte(c)) {
      if (ended(p + 1)) {
        ++p;
        break;
      }
      if (i + 2 > kTokenSize) break;
      out[i++] = static_cast<char>(c);
      out[i++] = static_cast<char>(body[p + 1]);
      p += 2;
      continue;
    }
    if (!quoteIsDelimiter && c == '"') {
      // The quote and everything up to and including the next one.
      if (i >= kTokenSize) break;
      out[i++] = '"';
      ++p;
      while (!ended(p) && body[p] != '"' && i < kTokenSize) out[i++] = static_cast<char>(body[p++]);
      if (ended(p) || i >= kTokenSize) break;
      out[i++] = '"';
      ++p;
      continue;
    }
    const size_t k = delimiters.find(static_cast<char>(c));
    if (k != std::string_view::npos) {
      p += 1;
      result = static_cast<int>(k) + 1;
      break;
    }
    if (i >= kTokenSize) break;
    out[i++] = static_cast<char>(c);
    ++p;
  }
  out[i] = '\0';
  if (outLength != nullptr) *outLength = i;
  // A read that ran into the text's end leaves pc on that NUL, where the thread idles.
  *pc = static_cast<int32_t>(p < bodySize ? p : bodySize - 1);
  return result;
}

}  // namespace nivar::script
