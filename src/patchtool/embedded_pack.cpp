#include "patchtool/embedded_pack.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "archive/pack_format.h"

namespace nivar::patchtool {
namespace {

constexpr size_t kInflateChunk = 64 * 1024;

// Reads fields front to back; a short read names the field and whether anything was left.
class BlobReader {
 public:
  explicit BlobReader(std::span<const uint8_t> blob) : blob_(blob) {}

  ErrorText Take(size_t count, std::span<const uint8_t>* out) {
    ErrorText error = Check(count);
    if (!error.empty()) return error;
    *out = blob_.subspan(pos_, count);
    pos_ += count;
    return {};
  }
  ErrorText TakeLe(size_t width, uint32_t* value) {
    ErrorText error = Check(width);
    if (!error.empty()) return error;
    *value = 0;
    for (size_t i = 0; i < width; ++i) *value |= uint32_t{blob_[pos_ + i]} << (8 * i);
    pos_ += width;
    return {};
  }

 private:
  ErrorText Check(size_t count) {
    size_t left = blob_.size() - pos_;
    if (left >= count) return {};
    pos_ = blob_.size();
    return left == 0 ? "EOF" : "unexpected EOF";
  }

  std::span<const uint8_t> blob_;
  size_t pos_ = 0;
};

std::string EntryError(uint32_t index, const char* field, const ErrorText& cause) {
  return "entry " + std::to_string(index) + " " + field + ": " + cause;
}

// The two-byte stream header (RFC 1950): deflate, a window of at most 32 KiB, no preset dictionary.
ErrorText CheckZlibHeader(std::span<const uint8_t> payload) {
  if (payload.size() < 2) return payload.empty() ? "EOF" : "unexpected EOF";
  unsigned cmf = payload[0];
  unsigned flg = payload[1];
  if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0) {
    return "invalid header";
  }
  return {};
}

// Inflates straight into `data`, which holds at most `rawSize` bytes; output beyond that only
// counts towards `*total`, so a mismatch is reported without holding an oversized result. The
// first allocation is capped by what the payload can inflate to at most (deflate's limit is
// 1032:1), so a false `rawSize` cannot make it huge.
ErrorText Inflate(std::span<const uint8_t> payload, uint32_t rawSize, std::vector<uint8_t>* data,
                  uint64_t* total) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return "out of memory";
  std::array<uint8_t, kInflateChunk> overflow{};
  data->resize(
      static_cast<size_t>(std::min<uint64_t>(rawSize, uint64_t{payload.size()} * 1032 + 1024)));
  size_t kept = 0;
  size_t offered = 0;
  *total = 0;
  ErrorText error;
  for (;;) {
    if (stream.avail_in == 0 && offered < payload.size()) {
      size_t step = std::min<size_t>(payload.size() - offered, 1u << 30);
      stream.next_in = const_cast<Bytef*>(payload.data() + offered);
      stream.avail_in = static_cast<uInt>(step);
      offered += step;
    }
    if (kept == data->size() && kept < rawSize) {
      data->resize(static_cast<size_t>(std::min<uint64_t>(rawSize, uint64_t{kept} * 2)));
    }
    bool intoData = kept < data->size();
    size_t room = intoData ? std::min<size_t>(data->size() - kept, 1u << 30) : overflow.size();
    stream.next_out = intoData ? data->data() + kept : overflow.data();
    stream.avail_out = static_cast<uInt>(room);
    int rc = inflate(&stream, Z_NO_FLUSH);
    size_t produced = room - stream.avail_out;
    if (intoData) kept += produced;
    *total += produced;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && stream.avail_in == 0 && offered == payload.size()) {
      error = "unexpected EOF";
    } else if (rc == Z_DATA_ERROR && stream.msg &&
               std::strcmp(stream.msg, "incorrect data check") == 0) {
      error = "invalid checksum";
    } else if (rc == Z_MEM_ERROR) {
      error = "out of memory";
    } else {
      error = std::string("corrupt input: ") + (stream.msg ? stream.msg : "bad data");
    }
    break;
  }
  inflateEnd(&stream);
  data->resize(kept);
  return error;
}

}  // namespace

std::string BaseName(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return ".";
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  path.resize(end + 1);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPictureName(std::string_view baseName) {
  size_t dot = baseName.rfind('.');
  if (dot == std::string_view::npos) return false;
  return FoldName(baseName.substr(dot)) == ".gr";
}

std::string FoldName(std::string_view name) {
  // As the engine folds names, so both programs agree on which entries are the same.
  return archive::AnsiLower(name);
}

std::string QuoteBytes(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        }
    }
  }
  return out + "\"";
}

ErrorText unpackBin(std::span<const uint8_t> blob, UnpackedPictures* pictures) {
  pictures->clear();
  if (blob.size() < 12) return "pack.bin is empty or truncated";
  BlobReader reader(blob);
  std::span<const uint8_t> magic;
  reader.Take(kPackMagic.size(), &magic);
  std::string_view magicText(reinterpret_cast<const char*>(magic.data()), magic.size());
  if (magicText != kPackMagic) {
    return "pack.bin bad magic " + QuoteBytes(magicText) + " (want " + std::string(kPackMagic) +
           ")";
  }
  uint32_t count = 0;
  reader.TakeLe(4, &count);
  // No reservation from `count`: each entry must first be found in the blob.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLen = 0;
    uint32_t rawSize = 0;
    uint32_t compSize = 0;
    std::span<const uint8_t> nameBytes;
    std::span<const uint8_t> payload;
    ErrorText error;
    if (!(error = reader.TakeLe(2, &nameLen)).empty()) return EntryError(i, "nameLen", error);
    if (!(error = reader.Take(nameLen, &nameBytes)).empty()) return EntryError(i, "name", error);
    if (!(error = reader.TakeLe(4, &rawSize)).empty()) return EntryError(i, "rawSize", error);
    if (!(error = reader.TakeLe(4, &compSize)).empty()) return EntryError(i, "compSize", error);
    if (!(error = reader.Take(compSize, &payload)).empty()) return EntryError(i, "payload", error);

    std::string base = BaseName(
        std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size()));
    if (base == "." || !IsPictureName(base)) continue;
    if (!(error = CheckZlibHeader(payload)).empty()) return "zlib open " + base + ": " + error;
    std::vector<uint8_t> data;
    uint64_t total = 0;
    if (!(error = Inflate(payload, rawSize, &data, &total)).empty()) {
      return "zlib read " + base + ": " + error;
    }
    if (total != rawSize) {
      return "zlib size mismatch " + base + ": got " + std::to_string(total) + " want " +
             std::to_string(rawSize);
    }
    (*pictures)[base] = std::move(data);
  }
  return {};
}

ErrorText LoadPackFrom(std::span<const uint8_t> blob, std::vector<PackEntry>* entries) {
  entries->clear();
  UnpackedPictures pictures;
  ErrorText error = unpackBin(blob, &pictures);
  if (!error.empty()) return error;
  if (pictures.empty()) return "pack.bin has zero entries";
  for (auto& [name, data] : pictures) entries->push_back(PackEntry{name, std::move(data)});
  std::sort(entries->begin(), entries->end(), [](const PackEntry& a, const PackEntry& b) {
    std::string fa = FoldName(a.Name);
    std::string fb = FoldName(b.Name);
    return fa != fb ? fa < fb : a.Name < b.Name;
  });
  return {};
}

}  // namespace nivar::patchtool
