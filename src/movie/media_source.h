// A movie file opened with FFmpeg: its best video and audio streams, decoded on request, the
// pictures converted to BGR and the sound resampled to the audio output's format. One thread at
// a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;

namespace nivar::movie {

enum class SourceFailure {
  kNone,
  kNoMemory,    // the demuxer could not be made
  kUnreadable,  // not a movie FFmpeg reads
  kNoStreams,   // no video or audio stream that decodes
};

// A decoded picture before conversion; its time in ms from the movie's start.
class VideoFrame {
 public:
  VideoFrame();
  ~VideoFrame();
  VideoFrame(const VideoFrame&) = delete;
  VideoFrame& operator=(const VideoFrame&) = delete;

  int64_t ptsMs = 0;

 private:
  friend class MediaSource;
  AVFrame* frame_;
};

class MediaSource {
 public:
  // Null with the reason when the file does not open as a movie.
  static std::unique_ptr<MediaSource> Open(const std::string& path, SourceFailure* failure);
  ~MediaSource();
  MediaSource(const MediaSource&) = delete;
  MediaSource& operator=(const MediaSource&) = delete;

  bool HasVideo() const;
  bool HasAudio() const;
  // The video's picture size (0 without video).
  int Width() const;
  int Height() const;
  // -1 when the file does not tell.
  int64_t DurationMs() const;

  // The next picture; false at the end of the video.
  bool ReadVideo(VideoFrame* out);
  // Bottom-up BGR rows of width x height (scaled when the picture differs) at `stride` bytes.
  bool ConvertVideo(const VideoFrame& frame, uint8_t* bottomUpBgr, int width, int height,
                    int stride);
  // The next block of interleaved stereo 16-bit samples at the output rate and its time; false
  // at the end of the sound.
  bool ReadAudio(std::vector<int16_t>* samples, int64_t* ptsMs);
  // To the key frame at or before `ms`, both decoders emptied. False when the file cannot seek.
  bool Seek(int64_t ms);

 private:
  struct Impl;
  explicit MediaSource(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace nivar::movie
