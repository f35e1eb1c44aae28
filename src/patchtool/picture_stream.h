// A carried picture's bytes in order, a block at a time: bytes held in memory as they are, packed
// ones inflated into the caller's block, never more or fewer than the picture's size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "patchtool/embedded_pack.h"
#include "patchtool/error_text.h"
#include "patchtool/payload_inflater.h"

namespace nivar::patchtool {

class PictureStream {
 public:
  explicit PictureStream(const PackEntry& picture);
  // Bytes held in memory, which must outlive the stream.
  explicit PictureStream(std::span<const uint8_t> bytes);

  // The next bytes, at most `block.size()` (not 0) of them, in `block` or in the picture's own
  // memory; empty once all are given. A stream that gives other than the picture's size fails.
  ErrorText Next(std::span<uint8_t> block, std::span<const uint8_t>* bytes);

 private:
  std::string name_;
  std::span<const uint8_t> plain_;
  std::optional<PayloadInflater> inflater_;
  uint64_t size_;
  uint64_t given_ = 0;
};

}  // namespace nivar::patchtool
