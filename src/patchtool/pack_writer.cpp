/*
 * Builds the picture pack the tool carries. It starts with a header of the magic and a
 * little-endian entry count. Each entry then holds a 16-bit name length, the name, the inflated
 * size, the payload size and the zlib payload. WritePack checks the limits, deflates each source
 * in order and appends it.
 */
#include "patchtool/pack_writer.h"

#include <zlib.h>

#include "archive/pack_format.h"
#include "patchtool/embedded_pack.h"

namespace nivar::patchtool {

std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level) {
  // compressBound is zlib's worst-case size, so one buffer holds the stream; it is then cut to the
  // length compress2 reports.
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(bound);
  compress2(out.data(), &bound, data.data(), static_cast<uLong>(data.size()), level);
  out.resize(bound);
  return out;
}

void AppendPackEntry(std::vector<uint8_t>* blob, std::string_view name, uint32_t rawSize,
                     std::span<const uint8_t> payload) {
  uint8_t field[4];
  archive::WriteLe32(field, static_cast<uint32_t>(name.size()));
  // Only the low two bytes of the little-endian field are kept, so a 5-byte name is stored as 05
  // 00. WritePack rejects names over 65535 bytes before this point.
  blob->insert(blob->end(), field, field + 2);
  blob->insert(blob->end(), name.begin(), name.end());
  archive::WriteLe32(field, rawSize);
  blob->insert(blob->end(), field, field + 4);
  archive::WriteLe32(field, static_cast<uint32_t>(payload.size()));
  blob->insert(blob->end(), field, field + 4);
  blob->insert(blob->end(), payload.begin(), payload.end());
}

std::vector<uint8_t> PackHeader(uint32_t count) {
  std::vector<uint8_t> blob(kPackMagic.begin(), kPackMagic.end());
  blob.resize(blob.size() + 4);
  archive::WriteLe32(blob.data() + kPackMagic.size(), count);
  return blob;
}

ErrorText WritePack(std::span<const PackSource> sources, int level, std::vector<uint8_t>* blob) {
  if (sources.size() > UINT32_MAX) return "too many entries";
  *blob = PackHeader(static_cast<uint32_t>(sources.size()));
  for (const PackSource& source : sources) {
    if (source.name.size() > UINT16_MAX) return "name too long: " + source.name.substr(0, 64);
    if (source.data.size() > UINT32_MAX) return "file too large: " + source.name;
    std::vector<uint8_t> payload = Deflate(source.data, level);
    if (payload.size() > UINT32_MAX) return "file too large: " + source.name;
    AppendPackEntry(blob, source.name, static_cast<uint32_t>(source.data.size()), payload);
  }
  return {};
}

}  // namespace nivar::patchtool
