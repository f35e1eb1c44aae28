// A movie file opened as a slot opens one (a file in the game folder) and read to its end as the
// player's thread reads it: every picture decoded and converted into a sink of a fixed size, every
// block of sound resampled, then a seek back to the start and a second picture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "movie/media_source.h"
#include "support/temp_dir.h"

namespace {

using namespace nivar;

constexpr int kSinkWidth = 32, kSinkHeight = 24;
constexpr int kMaxReads = 400;  // a run stays quick whatever the file claims

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing::TempDir* const dir = new testing::TempDir();
  const std::string path = *dir / "movie.bin";
  testing::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));

  movie::SourceFailure failure = movie::SourceFailure::kNone;
  std::unique_ptr<movie::MediaSource> source = movie::MediaSource::Open(path, &failure);
  std::remove(path.c_str());
  if (!source) {
    if (failure == movie::SourceFailure::kNone) __builtin_trap();  // a refusal says why
    return 0;
  }
  if (!source->HasVideo() && !source->HasAudio()) __builtin_trap();
  if (source->HasVideo() && (source->Width() <= 0 || source->Height() <= 0)) __builtin_trap();

  std::vector<uint8_t> rows(static_cast<size_t>(kSinkWidth) * kSinkHeight * 3);
  movie::VideoFrame frame;
  bool video = source->HasVideo(), audio = source->HasAudio();
  for (int i = 0; i < kMaxReads && (video || audio); ++i) {
    if (video) {
      video = source->ReadVideo(&frame);
      if (video) source->ConvertVideo(frame, rows.data(), kSinkWidth, kSinkHeight, kSinkWidth * 3);
    }
    if (audio) {
      std::vector<int16_t> samples;
      int64_t ptsMs = 0;
      audio = source->ReadAudio(&samples, &ptsMs);
      if (audio && samples.size() % 2 != 0) __builtin_trap();  // whole stereo frames
    }
  }
  if (source->Seek(0) && source->HasVideo() && source->ReadVideo(&frame))
    source->ConvertVideo(frame, rows.data(), kSinkWidth, kSinkHeight, kSinkWidth * 3);
  return 0;
}
