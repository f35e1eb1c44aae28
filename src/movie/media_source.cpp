// The one place that drives FFmpeg's demuxer, decoders, scaler and resampler.
#include "movie/media_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <deque>
#include <mutex>

#include "platform/audio_output.h"

namespace nivar::movie {
namespace {

// Pictures larger than this are not decoded: a damaged header cannot ask for gigabytes.
constexpr int kMaxSide = 8192;
// Packets of one stream read ahead while the other is wanted; beyond this the oldest go.
constexpr size_t kReadAheadBytes = 32u << 20;
constexpr int64_t kNoTime = AV_NOPTS_VALUE;

struct PacketQueue {
  std::deque<AVPacket*> packets;
  size_t bytes = 0;

  void Push(AVPacket* p) {
    packets.push_back(p);
    bytes += static_cast<size_t>(p->size);
    while (bytes > kReadAheadBytes && packets.size() > 1) Drop();
  }
  AVPacket* Pop() {
    AVPacket* p = packets.front();
    packets.pop_front();
    bytes -= static_cast<size_t>(p->size);
    return p;
  }
  void Drop() {
    AVPacket* p = Pop();
    av_packet_free(&p);
  }
  void Clear() {
    while (!packets.empty()) Drop();
  }
};

// One decoded stream: its decoder, the packets read ahead for it, and where it stands.
struct Stream {
  int index = -1;
  AVCodecContext* codec = nullptr;
  AVRational timeBase{1, 1000};
  int64_t startTs = 0;  // the stream's first timestamp, which is time 0
  PacketQueue queue;
  bool flushed = false;   // the decoder was told the packets ended
  bool finished = false;  // and gave its last frame
  int64_t nextMs = 0;     // where a frame without a timestamp falls

  bool Open() const { return index >= 0; }
  int64_t ToMs(int64_t ts) const {
    if (ts == kNoTime) return kNoTime;
    return av_rescale_q(ts - startTs, timeBase, AVRational{1, 1000});
  }
};

AVCodecContext* OpenDecoder(AVStream* st, const AVCodec* decoder) {
  if (decoder == nullptr) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(decoder);
  if (ctx == nullptr) return nullptr;
  // One decoding thread leaves the other core to the scripts and the frame tick.
  ctx->thread_count = 1;
  if (avcodec_parameters_to_context(ctx, st->codecpar) < 0 ||
      avcodec_open2(ctx, decoder, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

}  // namespace

VideoFrame::VideoFrame() : frame_(av_frame_alloc()) {}
VideoFrame::~VideoFrame() {
  av_frame_free(&frame_);
}

struct MediaSource::Impl {
  AVFormatContext* format = nullptr;
  Stream video, audio;
  bool demuxEnded = false;
  AVFrame* scratch = av_frame_alloc();
  AVPacket* reading = av_packet_alloc();
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  bool resamplerDrained = false;
  int width = 0, height = 0;

  ~Impl() {
    for (Stream* s : {&video, &audio}) {
      s->queue.Clear();
      avcodec_free_context(&s->codec);
    }
    avformat_close_input(&format);
    av_frame_free(&scratch);
    av_packet_free(&reading);
    sws_freeContext(scaler);
    swr_free(&resampler);
  }

  void Attach(Stream* s, int index, const AVCodec* decoder) {
    if (index < 0) return;
    AVStream* st = format->streams[index];
    s->codec = OpenDecoder(st, decoder);
    if (s->codec == nullptr) return;
    s->index = index;
    s->timeBase = st->time_base;
    s->startTs = st->start_time != kNoTime ? st->start_time : 0;
  }

  // The next packet of `s`, reading on and keeping the other stream's packets for later.
  AVPacket* NextPacket(Stream* s) {
    if (!s->queue.packets.empty()) return s->queue.Pop();
    while (!demuxEnded) {
      if (av_read_frame(format, reading) < 0) {
        demuxEnded = true;
        break;
      }
      Stream* owner = reading->stream_index == video.index   ? &video
                      : reading->stream_index == audio.index ? &audio
                                                             : nullptr;
      if (owner == nullptr) {
        av_packet_unref(reading);
        continue;
      }
      AVPacket* p = av_packet_alloc();
      if (p == nullptr) {
        av_packet_unref(reading);
        demuxEnded = true;
        break;
      }
      av_packet_move_ref(p, reading);
      if (owner == s) return p;
      owner->queue.Push(p);
    }
    return nullptr;
  }

  // Decodes into `frame` until it holds the stream's next frame; false at the stream's end.
  bool Decode(Stream* s, AVFrame* frame) {
    if (!s->Open() || s->finished) return false;
    while (true) {
      const int r = avcodec_receive_frame(s->codec, frame);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN)) {
        s->finished = true;
        return false;
      }
      AVPacket* p = NextPacket(s);
      if (p == nullptr) {
        if (s->flushed) {
          s->finished = true;
          return false;
        }
        s->flushed = true;
        avcodec_send_packet(s->codec, nullptr);
        continue;
      }
      // A damaged packet is passed over; the decoder picks up at the next one.
      avcodec_send_packet(s->codec, p);
      av_packet_free(&p);
    }
  }

  int64_t FrameTime(Stream* s, const AVFrame* f, int64_t durationMs) {
    const int64_t ms = s->ToMs(f->best_effort_timestamp);
    const int64_t at = ms != kNoTime ? ms : s->nextMs;
    s->nextMs = at + durationMs;
    return at;
  }

  bool MakeResampler(const AVFrame* f) {
    AVChannelLayout in{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels == 0) {
      av_channel_layout_default(&in, f->ch_layout.nb_channels > 0
                                         ? f->ch_layout.nb_channels
                                         : audio.codec->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) {
      return false;
    }
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    const int r =
        swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, platform::kAudioRate, &in,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (r < 0 || swr_init(resampler) < 0) {
      swr_free(&resampler);
      return false;
    }
    return true;
  }

  // Resampled samples of `f`, or with f null what the resampler still holds.
  bool Resample(const AVFrame* f, std::vector<int16_t>* samples) {
    if (resampler == nullptr && (f == nullptr || !MakeResampler(f))) return false;
    const int inFrames = f != nullptr ? f->nb_samples : 0;
    const int room = swr_get_out_samples(resampler, inFrames);
    if (room < 0) return false;
    samples->resize(size_t(room) * platform::kAudioChannels);
    auto* out = reinterpret_cast<uint8_t*>(samples->data());
    const int n = swr_convert(
        resampler, &out, room,
        f != nullptr ? const_cast<const uint8_t**>(f->extended_data) : nullptr, inFrames);
    if (n < 0) return false;
    samples->resize(size_t(n) * platform::kAudioChannels);
    return true;
  }
};

MediaSource::MediaSource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaSource::~MediaSource() = default;

std::unique_ptr<MediaSource> MediaSource::Open(const std::string& path, SourceFailure* failure) {
  // Decoders warn about every damaged packet; what matters is reported by the slots.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
  auto impl = std::make_unique<Impl>();
  impl->format = avformat_alloc_context();
  if (impl->format == nullptr || impl->scratch == nullptr || impl->reading == nullptr) {
    *failure = SourceFailure::kNoMemory;
    return nullptr;
  }
  // On failure the context is freed and the pointer cleared.
  if (avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(impl->format, nullptr) < 0) {
    *failure = SourceFailure::kUnreadable;
    return nullptr;
  }
  const AVCodec* videoDecoder = nullptr;
  const AVCodec* audioDecoder = nullptr;
  int v = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoDecoder, 0);
  if (v >= 0) {
    const AVStream* st = impl->format->streams[v];
    const AVCodecParameters* par = st->codecpar;
    // A cover picture is no video; nor is a picture too large to convert.
    if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 || par->width <= 0 ||
        par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide)
      v = -1;
  }
  impl->Attach(&impl->video, v, videoDecoder);
  const int a = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, v, &audioDecoder, 0);
  impl->Attach(&impl->audio, a, audioDecoder);
  if (!impl->video.Open() && !impl->audio.Open()) {
    *failure = SourceFailure::kNoStreams;
    return nullptr;
  }
  if (impl->video.Open()) {
    impl->width = impl->video.codec->width;
    impl->height = impl->video.codec->height;
  }
  *failure = SourceFailure::kNone;
  return std::unique_ptr<MediaSource>(new MediaSource(std::move(impl)));
}

bool MediaSource::HasVideo() const {
  return impl_->video.Open();
}
bool MediaSource::HasAudio() const {
  return impl_->audio.Open();
}
int MediaSource::Width() const {
  return impl_->width;
}
int MediaSource::Height() const {
  return impl_->height;
}

int64_t MediaSource::DurationMs() const {
  const int64_t d = impl_->format->duration;
  return d > 0 ? av_rescale(d, 1000, AV_TIME_BASE) : -1;
}

bool MediaSource::ReadVideo(VideoFrame* out) {
  Impl& m = *impl_;
  av_frame_unref(out->frame_);
  if (!m.Decode(&m.video, out->frame_)) return false;
  const AVRational rate = m.video.codec->framerate;
  const int64_t step = rate.num > 0 && rate.den > 0 ? av_rescale(1000, rate.den, rate.num) : 40;
  out->ptsMs = m.FrameTime(&m.video, out->frame_, step);
  return true;
}

bool MediaSource::ConvertVideo(const VideoFrame& frame, uint8_t* bottomUpBgr, int width, int height,
                               int stride) {
  Impl& m = *impl_;
  const AVFrame* f = frame.frame_;
  if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide ||
      width <= 0 || height <= 0)
    return false;
  const bool sameSize = f->width == width && f->height == height;
  m.scaler = sws_getCachedContext(
      m.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), width, height,
      AV_PIX_FMT_BGR24, sameSize ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (m.scaler == nullptr) return false;
  // The last row first with a negative stride: the rows land bottom-up, as planes hold them.
  uint8_t* dst[4] = {bottomUpBgr + size_t(height - 1) * size_t(stride), nullptr, nullptr, nullptr};
  const int dstStride[4] = {-stride, 0, 0, 0};
  return sws_scale(m.scaler, f->data, f->linesize, 0, f->height, dst, dstStride) == height;
}

bool MediaSource::ReadAudio(std::vector<int16_t>* samples, int64_t* ptsMs) {
  Impl& m = *impl_;
  while (m.Decode(&m.audio, m.scratch)) {
    const AVFrame* f = m.scratch;
    const int64_t length = f->sample_rate > 0 ? int64_t{f->nb_samples} * 1000 / f->sample_rate : 0;
    *ptsMs = m.FrameTime(&m.audio, f, length);
    const bool ok = m.Resample(f, samples);
    av_frame_unref(m.scratch);
    if (ok && !samples->empty()) return true;
  }
  // The resampler's tail follows the last frame.
  if (!m.audio.Open() || m.resamplerDrained || m.resampler == nullptr) return false;
  m.resamplerDrained = true;
  *ptsMs = m.audio.nextMs;
  return m.Resample(nullptr, samples) && !samples->empty();
}

bool MediaSource::Seek(int64_t ms) {
  Impl& m = *impl_;
  const int64_t start = m.format->start_time != kNoTime ? m.format->start_time : 0;
  const int64_t ts = av_rescale(ms, AV_TIME_BASE, 1000) + start;
  if (avformat_seek_file(m.format, -1, INT64_MIN, ts, ts, 0) < 0 &&
      av_seek_frame(m.format, -1, ts, AVSEEK_FLAG_BACKWARD) < 0)
    return false;
  for (Stream* s : {&m.video, &m.audio}) {
    s->queue.Clear();
    if (s->codec != nullptr) avcodec_flush_buffers(s->codec);
    s->flushed = s->finished = false;
    s->nextMs = ms;
  }
  m.demuxEnded = false;
  swr_free(&m.resampler);
  m.resamplerDrained = false;
  return true;
}

}  // namespace nivar::movie
