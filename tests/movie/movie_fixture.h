// A game folder with a "movie" folder of movies the test makes, a small window's planes with three
// FlipPlanes (4 to 6), recorded message boxes and a headless audio device that keeps what it
// is given.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "movie/movie.h"
#include "platform/audio_output.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"
#include "tools/movie/movie_writer.h"

namespace nivar::movie::testing {

inline constexpr int kWindowWidth = 64, kWindowHeight = 48;
inline constexpr int kFirstFlipPlane = 4, kSecondFlipPlane = 5, kLastFlipPlane = 6;
// Long waits that only a broken player runs into; nothing is timed by them.
inline constexpr uint32_t kPatienceMs = 30000;

class MovieTest : public ::testing::Test {
 public:
  static graphics::PlaneConfig WindowConfig();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes movie/<name> from the recipe.
  void MakeMovie(const std::string& name, const tools::MovieRecipe& recipe);
  // Frame-coded lossless movies with a 440 Hz tone unless silent.
  void MakeCodedMovie(const std::string& name, int width, int height, int fps, double seconds,
                      bool audio = true);

  static MovieOpen Open(std::string_view name, int plane = kFirstFlipPlane, int volume = 10000);
  // Polls `done` until it holds or kPatienceMs passed; its last answer.
  static bool WaitFor(const std::function<bool()>& done);
  // Plays the slot and waits for its first frame; the flip buffer that holds it.
  int PlayToFirstFrame(int slot, int loop = 0);

  std::vector<std::string> Reports();
  static MovieSlotRecord Record(int slot);

  nivar::testing::TempDir dir_;
  std::unique_ptr<nivar::testing::ScopedChdir> chdir_;
  platform::HeadlessAudioDevice audio_{platform::kAudioRate * 30};
  std::atomic<int> frameTicks_{0};
  std::vector<int32_t> autoIntLayer_;
  std::vector<MovieSlotRecords> keptInSavePoint_;

 private:
  platform::RecordedMessageBoxes boxes_;
};

// The colour of pixel (x, y), y from the top, in a bottom-up buffer of width x height.
struct Pixel {
  uint8_t b, g, r;
  bool operator==(const Pixel&) const = default;
};
Pixel PixelAt(const uint8_t* bottomUp, int width, int height, int x, int y);

inline bool SameRecords(const MovieSlotRecords& a, const MovieSlotRecords& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The frame number a frame-coded picture's colour tells, -1 for any other colour.
int FrameCode(const Pixel& p);

}  // namespace nivar::movie::testing
