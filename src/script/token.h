// The token reader every statement and instruction reads its parts with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nivar::script {

// Reads from body[*pc] into `out` (kTokenSize bytes and a NUL) up to one of `delimiters`.
// Two-byte characters never end a token; when '"' is not a delimiter a quoted run is copied
// verbatim. Returns the 1-based index of the delimiter (pc just past it), or -1 when the token
// reached kTokenSize bytes (pc left where the read stopped) or the text ended: a NUL or the
// buffer's end stops every read, with pc on that NUL. `out` is always NUL-terminated;
// *outLength (when given) receives the bytes written.
int ReadToken(const uint8_t* body, size_t bodySize, int32_t* pc, char* out,
              std::string_view delimiters, size_t* outLength = nullptr);

}  // namespace nivar::script
