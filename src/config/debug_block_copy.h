// The two block copies the memory speed test times: the plain one and the vector one with
// non-temporal stores.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nivar::config {

// 4-byte words, then the remaining bytes.
void CopyWords(uint8_t* dst, const uint8_t* src, size_t bytes);

// True where this build has the vector copy (x86-64).
bool HasVectorCopy();
// 64-byte blocks through vector registers with non-temporal stores and a prefetch 1024 bytes
// ahead, then the remaining bytes. Only where HasVectorCopy().
void CopyStreaming(uint8_t* dst, const uint8_t* src, size_t bytes);

}  // namespace nivar::config
