/*
 * Builds 16-bit PCM clips from sine notes and writes them as WAV bytes or as Ogg Vorbis. Melody
 * appends each note's frames in turn, giving every channel the same sample. SineTone is a one-note
 * melody, and MixInto adds one clip onto another at a frame offset. Both encoders read only the
 * clip's samples, channel count and rate.
 */
#include "tools/sound/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nivar::tools {
namespace {

// Little-endian, lowest byte first, for 1 to 4 bytes.
void PutLe(std::string* out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

// flush forces out a partial page, which is needed after the headers and at the end; otherwise
// only full pages are taken.
void AppendPages(ogg_stream_state* stream, std::string* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
    out->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  }
}

}  // namespace

PcmClip SineTone(double frequency, double seconds, double amplitude, int channels, uint32_t rate) {
  return Melody({{frequency, seconds}}, amplitude, channels, rate);
}

PcmClip Melody(const std::vector<ToneNote>& notes, double amplitude, int channels, uint32_t rate) {
  PcmClip clip;
  clip.channels = channels;
  clip.rate = rate;
  // At 44100 Hz the ramp is 220.5 frames, so each note fades in and out over about 5 ms, and a
  // note shorter than about 10 ms never reaches full amplitude.
  const double ramp = 0.005 * rate;  // 5 ms
  for (const ToneNote& note : notes) {
    auto n = static_cast<size_t>(note.seconds * rate);
    for (size_t i = 0; i < n; ++i) {
      // n - i is at least 1, so the fade-out stops one step above zero.
      double envelope =
          std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(n - i) / ramp});
      double v =
          note.frequency > 0
              ? amplitude * envelope *
                    std::sin(2 * std::numbers::pi * note.frequency * static_cast<double>(i) / rate)
              : 0.0;
      // Amplitude 1 peaks at ±32767.
      auto sample = static_cast<int16_t>(std::lround(v * 32767));
      for (int c = 0; c < channels; ++c) clip.samples.push_back(sample);
    }
  }
  return clip;
}

void MixInto(PcmClip* clip, const PcmClip& other, size_t offsetFrames) {
  // The offset is in frames and is scaled by the target's channel count. Samples of `other` are
  // then added one for one from that point.
  size_t start = offsetFrames * static_cast<size_t>(clip->channels);
  // The target grows with zeros when `other` runs past its end.
  if (clip->samples.size() < start + other.samples.size()) {
    clip->samples.resize(start + other.samples.size(), 0);
  }
  for (size_t i = 0; i < other.samples.size(); ++i) {
    int v = clip->samples[start + i] + other.samples[i];
    // Sums are clamped to the int16 range rather than wrapping.
    clip->samples[start + i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
  }
}

std::string EncodeWave(const PcmClip& clip, int bitsPerSample) {
  const uint32_t bytesPerSample = bitsPerSample == 8 ? 1 : 2;
  const auto channels = static_cast<uint32_t>(clip.channels);
  const auto dataBytes = static_cast<uint32_t>(clip.samples.size() * bytesPerSample);
  std::string out = "RIFF";
  // 36 covers "WAVE", the fmt chunk and the data chunk header. A pad byte is counted when the data
  // length is odd.
  PutLe(&out, 36 + dataBytes + (dataBytes & 1), 4);
  out += "WAVEfmt ";
  PutLe(&out, 16, 4);
  // Format tag 1 is plain PCM. The byte rate and block align follow from the channel count and
  // sample width.
  PutLe(&out, 1, 2);
  PutLe(&out, channels, 2);
  PutLe(&out, clip.rate, 4);
  PutLe(&out, clip.rate * channels * bytesPerSample, 4);
  PutLe(&out, channels * bytesPerSample, 2);
  PutLe(&out, static_cast<uint32_t>(bitsPerSample), 2);
  out += "data";
  PutLe(&out, dataBytes, 4);
  for (int16_t s : clip.samples) {
    if (bitsPerSample == 8) {
      // 8-bit WAV is unsigned, so the sample's high byte is shifted by 128: 0 becomes 128 and
      // -32768 becomes 0.
      out.push_back(static_cast<char>((s >> 8) + 128));
    } else {
      PutLe(&out, static_cast<uint16_t>(s), 2);
    }
  }
  // Chunks are padded to an even length, and odd data arises only from 8-bit clips with an odd
  // sample count.
  if (dataBytes & 1) out.push_back('\0');
  return out;
}

bool EncodeVorbis(const PcmClip& clip, float quality, std::string* out, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // On setup failure nothing has been appended to out.
  if (vorbis_encode_init_vbr(&info, clip.channels, static_cast<long>(clip.rate), quality) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  // Flushed so the three header packets sit on pages of their own ahead of any audio. Bytes are
  // appended to whatever out already holds.
  AppendPages(&stream, out, true);

  const size_t chunk = 1024;
  size_t frames = clip.frames();
  // Feeds 1024 frames at a time. The last pass, with n = 0, tells the encoder the input has ended,
  // and its remaining blocks are drained before the loop breaks.
  for (size_t at = 0;; at += chunk) {
    size_t n = at < frames ? std::min(chunk, frames - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t f = 0; f < n; ++f) {
        for (int c = 0; c < clip.channels; ++c) {
          buffer[c][f] =
              clip.samples[(at + f) * static_cast<size_t>(clip.channels) + static_cast<size_t>(c)] /
              32768.f;
        }
      }
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        AppendPages(&stream, out, false);
      }
    }
    if (n == 0) break;
  }
  // The final flush writes the last partial page.
  AppendPages(&stream, out, true);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return true;
}

}  // namespace nivar::tools
