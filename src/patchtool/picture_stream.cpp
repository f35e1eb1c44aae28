/*
 * Hands out a picture's bytes block by block. Plain bytes are returned as slices of the in-memory
 * data; packed ones are inflated through a PayloadInflater into the caller's block. given_ counts
 * what was handed out against size_. Once size_ is reached, a packed stream is probed one more
 * time to prove that it ends there.
 */
#include "patchtool/picture_stream.h"

#include <algorithm>

namespace nivar::patchtool {

PictureStream::PictureStream(const PackEntry& picture)
    : name_(picture.Name), plain_(picture.Data), size_(picture.Size()) {
  // An empty payload means the picture's bytes are held plain in Data.
  if (!picture.Payload.empty()) inflater_.emplace(picture.Payload);
}

PictureStream::PictureStream(std::span<const uint8_t> bytes) : plain_(bytes), size_(bytes.size()) {}

ErrorText PictureStream::Next(std::span<uint8_t> block, std::span<const uint8_t>* bytes) {
  uint64_t left = size_ - given_;
  size_t step = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
  if (!inflater_) {
    *bytes = plain_.subspan(static_cast<size_t>(given_), step);
    given_ += step;
    return {};
  }
  size_t produced = 0;
  ErrorText error;
  if (step > 0) {
    error = inflater_->Inflate(block.first(step), &produced);
  } else if (!inflater_->ended()) {
    // The size is reached: the stream must end here, without a byte more.
    uint8_t extra = 0;
    // One byte of room is enough: if inflate fills it, the stream is longer than size_.
    error = inflater_->Inflate(std::span(&extra, 1), &produced);
  }
  if (!error.empty()) return "zlib read " + name_ + ": " + error;
  // Example: size 10 with a 4-byte block gives 4, 4 and 2, then a probe that must produce 0. Any
  // shortfall before then means the stream ended early.
  if (step == 0 ? produced != 0 : produced < step) {
    return SizeMismatch(name_, given_ + produced, static_cast<uint32_t>(size_));
  }
  *bytes = block.first(produced);
  given_ += produced;
  return {};
}

}  // namespace nivar::patchtool
