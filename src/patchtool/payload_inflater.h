// A zlib stream (RFC 1950) inflated a block at a time into memory the caller owns, so a picture
// never has to be held whole.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>

#include "patchtool/error_text.h"

namespace nivar::patchtool {

class PayloadInflater {
 public:
  explicit PayloadInflater(std::span<const uint8_t> payload);
  ~PayloadInflater();
  PayloadInflater(const PayloadInflater&) = delete;
  PayloadInflater& operator=(const PayloadInflater&) = delete;

  // Inflates into `out` (not empty) until it is full or the stream ends; `*produced` is what was
  // written. Errors: "unexpected EOF", "invalid checksum", "out of memory", "corrupt input: ...".
  ErrorText Inflate(std::span<uint8_t> out, size_t* produced);
  bool ended() const { return ended_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
  bool ended_ = false;
};

// The two-byte stream header: deflate, a window of at most 32 KiB, no preset dictionary.
ErrorText CheckZlibHeader(std::span<const uint8_t> payload);

// The size mismatch error of `name`.
ErrorText SizeMismatch(const std::string& name, uint64_t got, uint32_t want);

}  // namespace nivar::patchtool
