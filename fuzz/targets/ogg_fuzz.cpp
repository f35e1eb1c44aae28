// Ogg Vorbis sounds as the engine turns them into WAVE images. The input is a list of Vorbis
// packets (a flags byte, then per packet a 16-bit length, a 32-bit granule position and the
// bytes, all little-endian); the mutator works on packets, and each run wraps them into valid
// Ogg pages with libogg, so the decoder, not the page checksums, meets the damage. An accepted
// result must be a WAVE image the sound library takes as a whole.
#include <ogg/ogg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sound/ogg_decoder.h"
#include "soundlib/wave_format.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Flags byte: packets per page (bits 0-2, plus one), end-of-stream on the last packet (bit 3),
// and a second logical stream's page first (bit 4).
struct Packet {
  uint32_t granule = 0;  // 0xFFFFFFFF: no position (-1)
  std::string bytes;
};

struct Framed {
  uint8_t flags = 0;
  std::vector<Packet> packets;
};

constexpr size_t kRecordHead = 6;

Framed Parse(const uint8_t* data, size_t size) {
  Framed f;
  if (size == 0) return f;
  f.flags = data[0];
  size_t at = 1;
  while (at + kRecordHead <= size) {
    const size_t length = data[at] | data[at + 1] << 8;
    Packet p;
    p.granule = static_cast<uint32_t>(data[at + 2] | data[at + 3] << 8 | data[at + 4] << 16 |
                                      static_cast<uint32_t>(data[at + 5]) << 24);
    at += kRecordHead;
    const size_t take = std::min(length, size - at);
    p.bytes.assign(reinterpret_cast<const char*>(data + at), take);
    at += take;
    f.packets.push_back(std::move(p));
  }
  return f;
}

std::string Serialise(const Framed& f) {
  std::string out(1, static_cast<char>(f.flags));
  for (const Packet& p : f.packets) {
    const size_t n = std::min<size_t>(p.bytes.size(), 0xFFFF);
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(p.granule >> (8 * i)));
    out.append(p.bytes, 0, n);
  }
  return out;
}

void AppendPage(std::vector<uint8_t>* out, const ogg_page& page) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

// The packets as one logical stream of pages with correct checksums. The identification header
// goes alone on the first page, the other two headers on the next, as encoders write them.
std::vector<uint8_t> Paginate(const Framed& f) {
  std::vector<uint8_t> out;
  ogg_stream_state stream;
  if (f.flags & 0x10) {
    // A stray stream's page before ours: the decoder follows the first page it meets.
    ogg_stream_init(&stream, 99);
    ogg_packet stray{};
    static unsigned char junk[] = {1, 2, 3};
    stray.packet = junk;
    stray.bytes = sizeof junk;
    stray.b_o_s = 1;
    ogg_stream_packetin(&stream, &stray);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(&out, page);
    ogg_stream_clear(&stream);
  }
  ogg_stream_init(&stream, 1);
  const size_t perPage = (f.flags & 7u) + 1;
  size_t sincePage = 0;
  for (size_t i = 0; i < f.packets.size(); ++i) {
    const Packet& p = f.packets[i];
    ogg_packet packet{};
    packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(p.bytes.data()));
    packet.bytes = static_cast<long>(p.bytes.size());
    packet.b_o_s = i == 0;
    packet.e_o_s = (f.flags & 8) != 0 && i + 1 == f.packets.size();
    packet.granulepos = p.granule == 0xFFFFFFFFu ? -1 : static_cast<ogg_int64_t>(p.granule);
    packet.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    if (i == 0 || i == 2 || ++sincePage >= perPage) {
      while (ogg_stream_flush(&stream, &page) != 0) AppendPage(&out, page);
      sincePage = 0;
    }
  }
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(&out, page);
  ogg_stream_clear(&stream);
  return out;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  Framed f = Parse(data, size);
  uint32_t r = seed;
  auto next = [&r](uint32_t n) {
    r = r * 1103515245u + 12345u;
    return n == 0 ? 0 : (r >> 8) % n;
  };
  const size_t count = f.packets.size();
  switch (count == 0 ? 0 : next(7)) {
    case 0:
      if (count == 0) return LLVMFuzzerMutate(data, size, maxSize);
      [[fallthrough]];
    case 1: {  // the bytes of one packet
      Packet& p = f.packets[next(static_cast<uint32_t>(count))];
      const size_t room = std::min<size_t>(0xFFFF, std::max(p.bytes.size(), maxSize / 2) + 16);
      std::string bytes = p.bytes;
      bytes.resize(room);
      bytes.resize(
          LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(bytes.data()), p.bytes.size(), room));
      p.bytes = std::move(bytes);
      break;
    }
    case 2:  // drop one
      f.packets.erase(f.packets.begin() + next(static_cast<uint32_t>(count)));
      break;
    case 3:  // duplicate one
      f.packets.insert(f.packets.begin() + next(static_cast<uint32_t>(count)),
                       f.packets[next(static_cast<uint32_t>(count))]);
      break;
    case 4:  // swap two
      std::swap(f.packets[next(static_cast<uint32_t>(count))],
                f.packets[next(static_cast<uint32_t>(count))]);
      break;
    case 5: {  // a granule position
      Packet& p = f.packets[next(static_cast<uint32_t>(count))];
      const uint32_t choices[] = {
          0, 0xFFFFFFFFu, p.granule + 1, p.granule - 1, p.granule * 2, 0x7FFFFFFFu, next(100000)};
      p.granule = choices[next(7)];
      break;
    }
    default:
      f.flags = static_cast<uint8_t>(next(256));
      break;
  }
  std::string out = Serialise(f);
  if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1,
                                            const uint8_t* data2, size_t size2, uint8_t* out,
                                            size_t maxOutSize, unsigned int seed) {
  // The first input's packets up to a cut, then the second's from another.
  const Framed a = Parse(data1, size1);
  const Framed b = Parse(data2, size2);
  Framed c;
  c.flags = a.flags;
  const size_t cutA = a.packets.empty() ? 0 : seed % (a.packets.size() + 1);
  const size_t cutB = b.packets.empty() ? 0 : (seed / 7) % (b.packets.size() + 1);
  c.packets.assign(a.packets.begin(), a.packets.begin() + static_cast<ptrdiff_t>(cutA));
  c.packets.insert(c.packets.end(), b.packets.begin() + static_cast<ptrdiff_t>(cutB),
                   b.packets.end());
  const std::string bytes = Serialise(c);
  if (bytes.size() > maxOutSize) return 0;
  std::memcpy(out, bytes.data(), bytes.size());
  return bytes.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> ogg = Paginate(Parse(data, size));
  std::vector<uint8_t> wave{1, 2, 3};
  if (!nivar::sound::DecodeOggToWave(&wave, ogg.data(), ogg.size())) {
    if (!wave.empty()) __builtin_trap();  // a refusal leaves nothing behind
    return 0;
  }
  using namespace nivar::soundlib;
  if (wave.size() < kWaveHeaderSize) __builtin_trap();
  // The header must describe exactly the samples behind it.
  if (RiffImageSize(wave.data()) != wave.size()) __builtin_trap();
  WaveInfo info;
  if (ParseWave(wave.data(), wave.size(), &info)) {
    if (info.bitsPerSample != 16) __builtin_trap();
    const size_t frameBytes = static_cast<size_t>(info.channels) * 2;
    if ((wave.size() - kWaveHeaderSize) % frameBytes != 0) __builtin_trap();
    if (info.frameCount != (wave.size() - kWaveHeaderSize) / frameBytes) __builtin_trap();
  }
  return 0;
}
