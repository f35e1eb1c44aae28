// Both block copies give the source bytes exactly, whatever the length and alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "config/debug_block_copy.h"

namespace nivar::config {
namespace {

// Checks CopyWords, and CopyStreaming where HasVectorCopy allows it, over sizes around the 4- and
// 64-byte boundaries, with every destination offset from 0 to 3 and source offsets 0 and 3.
TEST(DebugBlockCopyTest, CopiesEveryByteAndNothingBeyond) {
  const size_t sizes[] = {0, 1, 3, 4, 5, 63, 64, 65, 127, 1000, 4099};
  using Copy = void (*)(uint8_t*, const uint8_t*, size_t);
  std::vector<Copy> copies = {CopyWords};
  if (HasVectorCopy()) copies.push_back(CopyStreaming);
  for (Copy copy : copies) {
    for (size_t size : sizes) {
      for (size_t dstOffset = 0; dstOffset < 4; ++dstOffset) {
        for (size_t srcOffset : {size_t{0}, size_t{3}}) {
          SCOPED_TRACE(testing::Message()
                       << size << " bytes, offsets " << dstOffset << "/" << srcOffset
                       << (copy == CopyWords ? " words" : " vector"));
          // The destination is filled with 0xEE and both buffers have 8 spare bytes, so any write
          // outside the range shows as a changed filler byte.
          std::vector<uint8_t> src(size + 8), dst(size + 8, 0xEE);
          // The pattern i·7+1 makes neighbouring source bytes differ, so a shifted or repeated
          // byte would not match.
          for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
          copy(dst.data() + dstOffset, src.data() + srcOffset, size);
          for (size_t i = 0; i < dst.size(); ++i) {
            const bool inside = i >= dstOffset && i < dstOffset + size;
            ASSERT_EQ(dst[i], inside ? src[i - dstOffset + srcOffset] : 0xEE) << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace nivar::config
