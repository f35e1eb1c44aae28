/*
 * Wraps one zlib inflate stream over a payload held whole in memory. The stream is set up at
 * construction, and Inflate hands its output out into the caller's blocks; once the stream has
 * ended, further calls produce nothing. CheckZlibHeader vets the two header bytes on their own.
 * SizeMismatch formats the error for an inflated length that differs from the stored one.
 */
#include "patchtool/payload_inflater.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace nivar::patchtool {

PayloadInflater::PayloadInflater(std::span<const uint8_t> payload) {
  // If setup fails, ready_ stays false: every Inflate then reports out of memory and the
  // destructor skips inflateEnd.
  ready_ = inflateInit(&stream_) == Z_OK;
  // The stored length field is 32 bits wide, so the whole payload fits one offer.
  stream_.next_in = const_cast<Bytef*>(payload.data());
  stream_.avail_in = static_cast<uInt>(payload.size());
}

PayloadInflater::~PayloadInflater() {
  if (ready_) inflateEnd(&stream_);
}

ErrorText PayloadInflater::Inflate(std::span<uint8_t> out, size_t* produced) {
  *produced = 0;
  if (!ready_) return "out of memory";
  while (*produced < out.size() && !ended_) {
    // Each offer is capped at 2^30 bytes so that it fits the uInt avail_out.
    size_t room = std::min<size_t>(out.size() - *produced, 1u << 30);
    stream_.next_out = out.data() + *produced;
    stream_.avail_out = static_cast<uInt>(room);
    int rc = inflate(&stream_, Z_NO_FLUSH);
    *produced += room - stream_.avail_out;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc == Z_BUF_ERROR && stream_.avail_in == 0) {
      return "unexpected EOF";
    } else if (rc == Z_DATA_ERROR && stream_.msg &&
               std::strcmp(stream_.msg, "incorrect data check") == 0) {
      return "invalid checksum";
    } else if (rc == Z_MEM_ERROR) {
      return "out of memory";
    } else if (rc != Z_OK) {
      return std::string("corrupt input: ") + (stream_.msg ? stream_.msg : "bad data");
    }
  }
  return {};
}

ErrorText CheckZlibHeader(std::span<const uint8_t> payload) {
  // An empty payload is "EOF"; a single byte is "unexpected EOF".
  if (payload.size() < 2) return payload.empty() ? "EOF" : "unexpected EOF";
  unsigned cmf = payload[0];
  unsigned flg = payload[1];
  // The two bytes read as one 16-bit number must be a multiple of 31. Example: 0x78 0x9C is 30876
  // = 31 × 996. The method must be 8, the window field at most 7, and the dictionary bit clear.
  if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0) {
    return "invalid header";
  }
  return {};
}

ErrorText SizeMismatch(const std::string& name, uint64_t got, uint32_t want) {
  return "zlib size mismatch " + name + ": got " + std::to_string(got) + " want " +
         std::to_string(want);
}

}  // namespace nivar::patchtool
