/*
 * Encodes a synthetic movie with FFmpeg. WriteMovieFile checks the recipe, creates the container
 * named by the file's extension, and gives each enabled Track an encoder, a reusable frame and a
 * converter: swscale from drawn BGR rows, swresample from generated 16-bit stereo. After the
 * header it repeatedly encodes whichever track is behind in time, until both have been flushed,
 * then writes the trailer. Writing owns every FFmpeg object and frees them in its destructor, so
 * any early return releases them. A Track's done starts true and only OpenTrack clears it, so a
 * disabled track is never scheduled.
 */
#include "tools/movie/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace nivar::tools {
namespace {

// The rate the tone is generated at, and the rate asked of the audio encoder when it accepts it.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// kMaxSide and kMaxSeconds bound the recipe in WriteMovieFile.
constexpr int kMaxSide = 4096;
constexpr double kMaxSeconds = 600;
// Used when the encoder reports a frame_size of 0.
constexpr int kVariableFrameSize = 1024;  // samples per frame for encoders that take any count
// A key frame every 12 pictures.
constexpr int kGopSize = 12;
constexpr int64_t kAudioBitRate = 128000;

// One encoded stream: its encoder, the frame it fills and how far it has come (in frames for
// video, in samples for audio).
struct Track {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  // next and total count frames for video and samples for audio; the track is finished once next
  // reaches total.
  int64_t next = 0;
  int64_t total = 0;
  bool done = true;

  // Both frees accept a null pointer, so a track that was never opened is torn down the same way.
  ~Track() {
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
};

// Everything a writing run holds, freed whichever way it ends.
struct Writing {
  AVFormatContext* format = nullptr;
  Track video, audio;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  // Allocated as the member is made; WriteMovieFile checks it for null before any other use.
  AVPacket* packet = av_packet_alloc();
  // Set only after avio_open succeeds; containers flagged AVFMT_NOFILE have no pb to close.
  bool opened = false;

  ~Writing() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_packet_free(&packet);
    if (opened) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The found codec is returned through the out parameter because AddVideo and AddAudio read its
// format and rate lists.
AVCodecContext* NewEncoder(const std::string& name, const AVCodec** codec, std::string* error) {
  *codec = avcodec_find_encoder_by_name(name.c_str());
  if (*codec == nullptr) {
    *error = "no encoder " + name;
    return nullptr;
  }
  AVCodecContext* ctx = avcodec_alloc_context3(*codec);
  if (ctx == nullptr) *error = "out of memory";
  return ctx;
}

bool OpenTrack(Writing& w, Track& t, const AVCodec* codec, std::string* error) {
  // Containers that want the codec headers globally need the flag before avcodec_open2, since the
  // encoder fills them while it opens.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = avcodec_open2(t.codec, codec, nullptr);
  if (r < 0)
    return Fail(error, std::string("cannot open encoder ") + codec->name + ": " + AvError(r));
  t.stream = avformat_new_stream(w.format, nullptr);
  if (t.stream == nullptr) return Fail(error, "out of memory");
  // avformat_write_header may change the stream's time base, which is why Encode rescales each
  // packet.
  t.stream->time_base = t.codec->time_base;
  r = avcodec_parameters_from_context(t.stream->codecpar, t.codec);
  if (r < 0) return Fail(error, "encoder parameters: " + AvError(r));
  t.frame = av_frame_alloc();
  if (t.frame == nullptr) return Fail(error, "out of memory");
  // Set only on success, so the writing loop schedules only fully opened tracks.
  t.done = false;
  return true;
}

bool AddVideo(Writing& w, const MovieRecipe& recipe, std::string* error) {
  const AVCodec* codec = nullptr;
  w.video.codec = NewEncoder(recipe.videoCodec, &codec, error);
  if (w.video.codec == nullptr) return false;
  AVCodecContext* c = w.video.codec;
  c->width = recipe.width;
  c->height = recipe.height;
  // A time base of 1/fps makes pts a frame number.
  c->time_base = AVRational{1, recipe.fps};
  c->framerate = AVRational{recipe.fps, 1};
  c->gop_size = kGopSize;
  // Without B-frames the encoder does not reorder pictures.
  c->max_b_frames = 0;
  c->bit_rate = recipe.videoBitRate;
  // rawvideo takes BGR24, the drawn format, so the scaler only copies; other encoders get their
  // first listed format, or YUV420P when they list none.
  c->pix_fmt = codec->id == AV_CODEC_ID_RAWVIDEO ? AV_PIX_FMT_BGR24
               : codec->pix_fmts != nullptr      ? codec->pix_fmts[0]
                                                 : AV_PIX_FMT_YUV420P;
  if (!OpenTrack(w, w.video, codec, error)) return false;
  AVFrame* f = w.video.frame;
  f->format = c->pix_fmt;
  f->width = c->width;
  f->height = c->height;
  if (av_frame_get_buffer(f, 0) < 0) return Fail(error, "out of memory");
  // Source and target sizes match, so this converts only the pixel format; point sampling avoids
  // any filtering.
  w.scaler = sws_getContext(c->width, c->height, AV_PIX_FMT_BGR24, c->width, c->height, c->pix_fmt,
                            SWS_POINT, nullptr, nullptr, nullptr);
  if (w.scaler == nullptr) return Fail(error, "no conversion to the encoder's pixel format");
  // 3 s at 30 fps gives 90 frames; 2.5 s at 25 fps gives 62.5, which lround makes 63.
  w.video.total = std::lround(recipe.seconds * recipe.fps);
  return true;
}

// 44100 when the encoder lists no rates or lists 44100; otherwise its first listed rate, and the
// resampler converts to it.
int SampleRate(const AVCodec* codec) {
  if (codec->supported_samplerates == nullptr) return kRate;
  for (const int* r = codec->supported_samplerates; *r != 0; ++r)
    if (*r == kRate) return kRate;
  return codec->supported_samplerates[0];
}

bool AddAudio(Writing& w, const MovieRecipe& recipe, std::string* error) {
  const AVCodec* codec = nullptr;
  w.audio.codec = NewEncoder(recipe.audioCodec, &codec, error);
  if (w.audio.codec == nullptr) return false;
  AVCodecContext* c = w.audio.codec;
  c->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  c->sample_rate = SampleRate(codec);
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (av_channel_layout_copy(&c->ch_layout, &stereo) < 0) return Fail(error, "out of memory");
  // A time base of 1/sample_rate makes pts a sample index.
  c->time_base = AVRational{1, c->sample_rate};
  c->bit_rate = kAudioBitRate;
  if (!OpenTrack(w, w.audio, codec, error)) return false;
  AVFrame* f = w.audio.frame;
  f->format = c->sample_fmt;
  f->sample_rate = c->sample_rate;
  // Encoders with a fixed frame_size get exactly that many samples per frame; the others get 1024.
  f->nb_samples = c->frame_size > 0 ? c->frame_size : kVariableFrameSize;
  if (av_channel_layout_copy(&f->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0)
    return Fail(error, "out of memory");
  AVChannelLayout in = AV_CHANNEL_LAYOUT_STEREO;
  // Converts 16-bit stereo at kRate into the encoder's layout, sample format and rate.
  if (swr_alloc_set_opts2(&w.resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &in,
                          AV_SAMPLE_FMT_S16, kRate, 0, nullptr) < 0 ||
      swr_init(w.resampler) < 0)
    return Fail(error, "no conversion to the encoder's sample format");
  // 3 s at 44100 gives 132300 samples.
  w.audio.total = std::lround(recipe.seconds * c->sample_rate);
  return true;
}

// A null frame flushes the encoder. Packets are drained until EAGAIN (more input wanted) or
// AVERROR_EOF (flush complete); any other code is an error.
bool Encode(Writing& w, Track& t, const AVFrame* frame, std::string* error) {
  int r = avcodec_send_frame(t.codec, frame);
  if (r < 0) return Fail(error, "encoding: " + AvError(r));
  while ((r = avcodec_receive_packet(t.codec, w.packet)) == 0) {
    // Converts from the encoder's time base to the one the muxer settled on.
    av_packet_rescale_ts(w.packet, t.codec->time_base, t.stream->time_base);
    w.packet->stream_index = t.stream->index;
    r = av_interleaved_write_frame(w.format, w.packet);
    if (r < 0) return Fail(error, "writing: " + AvError(r));
  }
  if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) return Fail(error, "encoding: " + AvError(r));
  return true;
}

// Top-down BGR rows of frame k.
void DrawPicture(const MovieRecipe& recipe, int64_t k, std::vector<uint8_t>* rows) {
  const int w = recipe.width, h = recipe.height;
  // Rows are packed at three bytes a pixel with no padding.
  rows->resize(size_t(w) * size_t(h) * 3);
  uint8_t* p = rows->data();
  if (recipe.picture == MoviePicture::kFrameCodes) {
    const BgrColour c = FrameCodeColour(static_cast<int>(k));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x, p += 3) {
        // The top-left kMarkerSize by kMarkerSize square is white.
        const bool marker = x < kMarkerSize && y < kMarkerSize;
        p[0] = marker ? 255 : c.b;
        p[1] = marker ? 255 : c.g;
        p[2] = marker ? 255 : c.r;
      }
    }
    return;
  }
  // The frame's time in seconds.
  const double t = static_cast<double>(k) / recipe.fps;
  // The bar travels half the width per second and wraps: at width 640 it is at 320 when t is 1 and
  // back at 0 when t is 2.
  const int barX = static_cast<int>(std::fmod(t * w / 2.0, static_cast<double>(w)));
  // At least 2 pixels; 26 at width 640.
  const int barWidth = std::max(2, w / 24);
  // 48 at height 480, never under 3.
  const double radius = std::max(3.0, h / 10.0);
  // The centre swings between radius and width minus radius.
  const double ballX = w / 2.0 + (w / 2.0 - radius) * std::sin(t * 1.7);
  // The absolute sine keeps the ball between its lowest point, touching the bottom, and the top,
  // so it bounces.
  const double ballY = h - radius - (h - 2 * radius) * std::fabs(std::sin(t * 2.9));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 3) {
      const double dx = x - ballX, dy = y - ballY;
      // The ball is tested first, so it covers the bar.
      if (dx * dx + dy * dy <= radius * radius) {
        p[0] = 40;
        p[1] = 200;
        p[2] = 250;
      } else if (x >= barX && x < barX + barWidth) {
        std::fill(p, p + 3, uint8_t{235});
      } else {
        // The wave spans 6 radians across the width and drifts over time.
        const double wave = 0.5 + 0.5 * std::sin(t * 2.0 + x * 6.0 / w);
        p[0] = static_cast<uint8_t>(90 + 120 * wave);
        p[1] = static_cast<uint8_t>(40 + 100.0 * y / h);
        p[2] = static_cast<uint8_t>(60 + 80 * (1.0 - wave));
      }
    }
  }
}

bool WriteVideoFrame(Writing& w, const MovieRecipe& recipe, std::vector<uint8_t>* rows,
                     std::string* error) {
  Track& t = w.video;
  // Once every frame is sent, this call flushes the encoder and marks the track done, so the flush
  // happens exactly once.
  if (t.next >= t.total) {
    t.done = true;
    return Encode(w, t, nullptr, error);
  }
  DrawPicture(recipe, t.next, rows);
  // The encoder may still hold a reference to the frame's buffer, so a fresh one is taken before
  // writing into it.
  if (av_frame_make_writable(t.frame) < 0) return Fail(error, "out of memory");
  const uint8_t* src[4] = {rows->data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {recipe.width * 3, 0, 0, 0};
  sws_scale(w.scaler, src, srcStride, 0, recipe.height, t.frame->data, t.frame->linesize);
  // pts is the frame number, then next moves on.
  t.frame->pts = t.next++;
  return Encode(w, t, t.frame, error);
}

bool WriteAudioFrame(Writing& w, const MovieRecipe& recipe, std::string* error) {
  Track& t = w.audio;
  if (t.next >= t.total) {
    t.done = true;
    return Encode(w, t, nullptr, error);
  }
  const int rate = t.codec->sample_rate;
  const int capacity = t.codec->frame_size > 0 ? t.codec->frame_size : kVariableFrameSize;
  // The last frame may be short: 132300 samples in 1024-sample frames give 129 full frames and one
  // of 204.
  const int n = static_cast<int>(std::min<int64_t>(capacity, t.total - t.next));
  std::vector<int16_t> tone(size_t(n) * kChannels);
  for (int i = 0; i < n; ++i) {
    // The phase comes from the absolute sample index, so consecutive frames join without a jump.
    const double phase = 2 * std::numbers::pi * recipe.toneHz * double(t.next + i) / rate;
    const auto v =
        static_cast<int16_t>(std::lround(recipe.toneAmplitude * 32767 * std::sin(phase)));
    // The same value goes into both interleaved channels.
    tone[size_t(i) * 2] = tone[size_t(i) * 2 + 1] = v;
  }
  if (av_frame_make_writable(t.frame) < 0) return Fail(error, "out of memory");
  const auto* in = reinterpret_cast<const uint8_t*>(tone.data());
  // got can differ from n while the resampler holds samples back; it becomes the frame's sample
  // count.
  const int got = swr_convert(w.resampler, t.frame->data, capacity, &in, n);
  if (got < 0) return Fail(error, "sample conversion failed");
  t.frame->nb_samples = got;
  t.frame->pts = t.next;
  t.next += n;
  return Encode(w, t, t.frame, error);
}

}  // namespace

// rawvideo and pcm_s16le store pixels and samples without loss, and frame codes let each picture
// be identified.
MovieRecipe LosslessRecipe(int width, int height, int fps, double seconds) {
  MovieRecipe r;
  r.width = width;
  r.height = height;
  r.fps = fps;
  r.seconds = seconds;
  r.picture = MoviePicture::kFrameCodes;
  r.videoCodec = "rawvideo";
  r.audioCodec = "pcm_s16le";
  return r;
}

BgrColour FrameCodeColour(int frame) {
  // The double modulo maps negatives into 0 to 27: frame -1 gives 27, so red is 16 + 8 * 27 = 232;
  // frame 0 gives red 16.
  const int k = ((frame % 28) + 28) % 28;
  return {48, 128, static_cast<uint8_t>(16 + 8 * k)};
}

namespace {

bool WriteMovieFile(const std::string& path, const MovieRecipe& recipe, std::string* error) {
  // Every check runs before any FFmpeg object is made.
  if (recipe.width < 1 || recipe.height < 1 || recipe.width > kMaxSide || recipe.height > kMaxSide)
    return Fail(error, "the size must lie within 1 to " + std::to_string(kMaxSide) + " a side");
  if (recipe.fps < 1 || recipe.fps > 240)
    return Fail(error, "the frame rate must lie within 1 to 240");
  // The negated form also rejects NaN, which fails both comparisons.
  if (!(recipe.seconds > 0 && recipe.seconds <= kMaxSeconds))
    return Fail(error, "the length must lie above 0 and within 600 seconds");
  if (!recipe.video && !recipe.audio) return Fail(error, "a movie needs a picture or a sound");
  Writing w;
  if (w.packet == nullptr) return Fail(error, "out of memory");
  // The container is guessed from the path's extension; an unknown extension fails here.
  int r = avformat_alloc_output_context2(&w.format, nullptr, nullptr, path.c_str());
  if (r < 0 || w.format == nullptr) return Fail(error, "no container for " + path);
  if (recipe.video && !AddVideo(w, recipe, error)) return false;
  if (recipe.audio && !AddAudio(w, recipe, error)) return false;
  // Formats flagged AVFMT_NOFILE do their own I/O, so no file is opened for them.
  if (!(w.format->oformat->flags & AVFMT_NOFILE)) {
    r = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return Fail(error, "cannot write " + path + ": " + AvError(r));
    w.opened = true;
  }
  r = avformat_write_header(w.format, nullptr);
  if (r < 0) return Fail(error, "cannot write the header: " + AvError(r));
  std::vector<uint8_t> rows;
  // Video goes first when its next time is not later than audio's. With video at frame 3 of 1/30
  // (0.1 s) and audio at sample 4096 of 1/44100 (about 0.093 s), audio goes next. The done checks
  // come first, so a codec of a track that is done, or was never opened, is never read.
  while (!w.video.done || !w.audio.done) {
    const bool videoFirst =
        !w.video.done &&
        (w.audio.done || av_compare_ts(w.video.next, w.video.codec->time_base, w.audio.next,
                                       w.audio.codec->time_base) <= 0);
    const bool ok =
        videoFirst ? WriteVideoFrame(w, recipe, &rows, error) : WriteAudioFrame(w, recipe, error);
    if (!ok) return false;
  }
  r = av_write_trailer(w.format);
  if (r < 0) return Fail(error, "cannot finish " + path + ": " + AvError(r));
  return true;
}

}  // namespace

bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string* error) {
  // Encoders report their statistics at the information level; only errors are news here.
  av_log_set_level(AV_LOG_ERROR);
  if (WriteMovieFile(path, recipe, error)) return true;
  // Removes the partial file; the result of the removal is ignored, including when no file was
  // created.
  std::remove(path.c_str());
  return false;
}

}  // namespace nivar::tools
