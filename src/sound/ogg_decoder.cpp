/*
 * Decodes Ogg Vorbis held in memory into a WAVE image. Feeder hands the source to the libogg sync
 * layer 4096 bytes at a time whenever a page is incomplete, and Decoder owns every codec state.
 * ReadHeaders takes the first page's stream and its three headers. DecodeOggToWave then feeds that
 * stream's packets to synthesis, DrainPcm appends 16-bit samples after the reserved header space,
 * and the header is written last.
 */
#include "sound/ogg_decoder.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>

#include "soundlib/wave_format.h"

namespace nivar::sound {
namespace {

constexpr size_t kFeedSize = 4096;
// The RIFF chunk size counts 36 header bytes besides the data, so the data may hold at most this
// many bytes.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;  // RIFF sizes are 32-bit

// The source handed to the Ogg sync layer piece by piece.
class Feeder {
 public:
  Feeder(ogg_sync_state* sync, const uint8_t* source, size_t length)
      : sync_(sync), source_(source), length_(length) {}

  // Feeds the next piece; false once the source is used up.
  bool Feed() {
    // position_ never passes length_, so this cannot wrap; it reaches 0 once everything has been
    // fed.
    size_t n = std::min(kFeedSize, length_ - position_);
    if (n == 0) return false;
    char* buffer = ogg_sync_buffer(sync_, static_cast<long>(n));
    if (!buffer) return false;
    std::memcpy(buffer, source_ + position_, n);
    ogg_sync_wrote(sync_, static_cast<long>(n));
    position_ += n;
    return true;
  }

 private:
  ogg_sync_state* sync_;
  const uint8_t* source_;
  size_t length_;
  size_t position_ = 0;
};

// Every libogg/libvorbis state the decode uses, cleared in reverse order of set-up.
struct Decoder {
  ogg_sync_state sync{};
  ogg_stream_state stream{};
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  // These flags let the destructor clear only the states set up so far, for example no stream
  // clear when no page was ever found.
  bool streamReady = false;
  bool synthesisReady = false;

  Decoder() {
    ogg_sync_init(&sync);
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Decoder() {
    if (synthesisReady) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    if (streamReady) ogg_stream_clear(&stream);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_sync_clear(&sync);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

// The first page, then the three Vorbis headers.
bool ReadHeaders(Decoder& d, Feeder& feeder) {
  ogg_page page;
  while (ogg_sync_pageout(&d.sync, &page) != 1) {
    if (!feeder.Feed()) return false;
  }
  // The first page's serial number picks the logical stream; pages of any other stream are refused
  // by pagein below and skipped.
  if (ogg_stream_init(&d.stream, ogg_page_serialno(&page)) != 0) return false;
  d.streamReady = true;
  ogg_packet packet;
  if (ogg_stream_pagein(&d.stream, &page) < 0) return false;
  if (ogg_stream_packetout(&d.stream, &packet) != 1) return false;
  if (vorbis_synthesis_headerin(&d.info, &d.comment, &packet) < 0) return false;
  int headers = 1;
  while (headers < 3) {
    int result = ogg_sync_pageout(&d.sync, &page);
    if (result == 0) {
      if (!feeder.Feed()) return false;
      continue;
    }
    if (result < 0) continue;
    if (ogg_stream_pagein(&d.stream, &page) < 0) continue;  // another logical stream
    while (headers < 3) {
      result = ogg_stream_packetout(&d.stream, &packet);
      if (result == 0) break;
      if (result < 0) return false;
      if (vorbis_synthesis_headerin(&d.info, &d.comment, &packet) < 0) return false;
      ++headers;
    }
  }
  // Requiring at least one channel also keeps the division in DrainPcm defined.
  return d.info.channels >= 1;
}

// Appends the samples the synthesis has ready; false when the data would outgrow a RIFF file.
bool DrainPcm(Decoder& d, std::vector<uint8_t>* out) {
  const int channels = d.info.channels;
  // Frames per chunk are capped so that one chunk is 4096 samples: stereo takes 2048 frames, and
  // the rest come back on the next pcmout call.
  const int maxFrames = static_cast<int>(kFeedSize) / channels;
  float** pcm = nullptr;
  int frames;
  while ((frames = vorbis_synthesis_pcmout(&d.dsp, &pcm)) > 0) {
    int take = std::min(frames, maxFrames);
    size_t bytes = static_cast<size_t>(take) * static_cast<size_t>(channels) * 2;
    // out already holds the header, so this is the data size after the append, checked before
    // anything grows.
    if (out->size() - soundlib::kWaveHeaderSize + bytes > kMaxDataBytes) return false;
    size_t at = out->size();
    out->resize(at + bytes);
    uint8_t* p = out->data() + at;
    for (int f = 0; f < take; ++f) {
      for (int c = 0; c < channels; ++c) {
        // Samples go out interleaved by frame, low byte first.
        auto v = static_cast<uint16_t>(FloatToPcm16(pcm[c][f]));
        *p++ = static_cast<uint8_t>(v);
        *p++ = static_cast<uint8_t>(v >> 8);
      }
    }
    vorbis_synthesis_read(&d.dsp, take);
  }
  return true;
}

}  // namespace

int16_t FloatToPcm16(float sample) {
  // For example, 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383 after truncation.
  float v = sample * 32767.f;
  // Only NaN compares unequal to itself; it becomes silence.
  if (v != v) return 0;
  // Clamping before the cast keeps it defined; truncation gives the same result either way.
  v = std::clamp(v, -32768.f, 32767.f);
  return static_cast<int16_t>(v);
}

bool DecodeOggToWave(std::vector<uint8_t>* destination, const uint8_t* source,
                     size_t sourceLength) {
  destination->clear();
  Decoder d;
  Feeder feeder(&d.sync, source, sourceLength);
  if (!ReadHeaders(d, feeder)) return false;
  if (vorbis_synthesis_init(&d.dsp, &d.info) != 0) return false;
  vorbis_block_init(&d.dsp, &d.block);
  d.synthesisReady = true;

  // Header space is reserved now and filled last, once the data size is known.
  destination->resize(soundlib::kWaveHeaderSize);
  const long serial = d.stream.serialno;
  bool ended = false;
  while (!ended) {
    ogg_page page;
    int result = ogg_sync_pageout(&d.sync, &page);
    if (result == 0) {
      // Running out of source ends the decode without an error, so a stream cut short keeps what
      // it decoded.
      ended = !feeder.Feed();
      continue;
    }
    if (result < 0 || ogg_page_serialno(&page) != serial) continue;
    ogg_stream_pagein(&d.stream, &page);
    ogg_packet packet;
    while ((result = ogg_stream_packetout(&d.stream, &packet)) != 0) {
      if (result < 0) continue;  // a gap in the data: go on with what follows
      // A packet that synthesis rejects adds nothing, but decoding goes on.
      if (vorbis_synthesis(&d.block, &packet) == 0) vorbis_synthesis_blockin(&d.dsp, &d.block);
      if (!DrainPcm(d, destination)) {
        destination->clear();
        return false;
      }
    }
    if (ogg_page_eos(&page)) ended = true;
  }
  // DrainPcm kept the data within kMaxDataBytes, so this fits 32 bits.
  auto dataBytes = static_cast<uint32_t>(destination->size() - soundlib::kWaveHeaderSize);
  soundlib::WriteWaveHeader(destination->data(), d.info.channels,
                            static_cast<uint32_t>(d.info.rate), dataBytes);
  return true;
}

}  // namespace nivar::sound
