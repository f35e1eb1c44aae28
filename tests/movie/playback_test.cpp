// Movies played into FlipPlanes: the pictures that arrive and where, the states a slot passes
// through, seeking, looping and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/graphics_state.h"
#include "graphics/present_sink.h"
#include "movie/movie.h"
#include "movie/movie_fixture.h"

namespace nivar::movie::testing {
namespace {

using graphics::PlaneByNumber;

TEST_F(MovieTest, LoadOpensTheSlotStoppedAndSizesThePlane) {
  MakeCodedMovie("clip.avi", 48, 32, 25, 1.0);
  // Slot 2 targets the second FlipPlane at volume 7000; user words 0 and 3 get distinct values so
  // the record is shown to copy them by index.
  MovieOpen open = Open("clip.avi", kSecondFlipPlane, 7000);
  open.user[0] = 11;
  open.user[3] = 44;
  ASSERT_EQ(MovieLoad(2, open), 1);

  const MovieSlotRecord r = Record(2);
  EXPECT_EQ(r.inUse, 1);
  EXPECT_EQ(r.state, kMovieStopped);
  EXPECT_EQ(r.user[0], 11);
  EXPECT_EQ(r.user[3], 44);
  EXPECT_EQ(r.reserved, 1);
  EXPECT_EQ(r.volume, 7000);
  EXPECT_STREQ(r.fileName, "clip.avi");
  EXPECT_EQ(r.plane, kSecondFlipPlane);

  // Loading sizes the target plane to the movie's 48x32 and writes the same size into the mask
  // header.
  const graphics::Plane& p = PlaneByNumber(kSecondFlipPlane);
  EXPECT_EQ(graphics::PlaneWidth(p), 48);
  EXPECT_EQ(graphics::PlaneHeight(p), 32);
  EXPECT_EQ(p.maskHeader.biWidth, 48);
  EXPECT_EQ(p.maskHeader.biHeight, 32);
  // The plane records which slot feeds it.
  EXPECT_EQ(p.movie, 2);
  int w = 0, h = 0;
  ASSERT_TRUE(MovieSizeGet(2, &w, &h));
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 32);

  EXPECT_EQ(VideoStateGet(2), kMovieStopped);
  // No buffer is assigned to the plane until a frame has been delivered.
  EXPECT_EQ(MovieNewestFrame(2), -1) << "nothing delivered before playing";
  EXPECT_EQ(MovieBufferForPlane(kSecondFlipPlane), -1);
  // A good load files no report.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MovieTest, FramesArriveBottomUpInBgrWithTheMarkerTopLeft) {
  MakeCodedMovie("clip.avi", 32, 16, 25, 1.0);
  ASSERT_EQ(MovieLoad(0, Open("clip.avi")), 1);
  // PlayToFirstFrame gives the index of the buffer that received the first picture, negative when
  // none came.
  const int buffer = PlayToFirstFrame(0);
  ASSERT_GE(buffer, 0);
  EXPECT_EQ(VideoStateGet(0), kMoviePlaying);
  // Only the plane the slot targets is fed; the second plane stays without a buffer.
  EXPECT_EQ(MovieBufferForPlane(kFirstFlipPlane), MovieNewestFrame(0));
  EXPECT_EQ(MovieBufferForPlane(kSecondFlipPlane), -1);
  EXPECT_GT(frameTicks_.load(), 0);

  const graphics::Plane& p = PlaneByNumber(kFirstFlipPlane);
  const uint8_t* bits = p.flipBits[MovieNewestFrame(0)];
  const Pixel white{255, 255, 255};
  // PixelAt takes the picture's width and height, so y counts from the top; the white marker must
  // fill the top-left kMarkerSize square.
  for (int y = 0; y < tools::kMarkerSize; ++y)
    for (int x = 0; x < tools::kMarkerSize; ++x)
      EXPECT_EQ(PixelAt(bits, 32, 16, x, y), white) << x << "," << y;
  // (31,15) is the bottom-right pixel of the 32x16 picture, far from the marker; a non-negative
  // FrameCode means its colour was read as a frame.
  const Pixel body = PixelAt(bits, 32, 16, 31, 15);
  EXPECT_GE(FrameCode(body), 0) << int(body.b) << " " << int(body.g) << " " << int(body.r);
  // The bottom-left pixel must have the body colour too, so a vertically flipped picture would
  // fail here.
  EXPECT_EQ(PixelAt(bits, 32, 16, 0, 15), body) << "the marker is at the top, not the bottom";
  EXPECT_EQ(PixelAt(bits, 32, 16, 20, 2), body);
}

TEST_F(MovieTest, TheNewestBufferIsTheOneWrittenLast) {
  MakeCodedMovie("clip.avi", 16, 8, 25, 1.0, false);
  ASSERT_EQ(MovieLoad(0, Open("clip.avi")), 1);
  PlayToFirstFrame(0);
  // Pausing first stops new frames from being written while the buffers are read.
  ASSERT_EQ(MovieControl(0, kMoviePause, 0), 1);
  const graphics::Plane& p = PlaneByNumber(kFirstFlipPlane);
  const int newest = MovieNewestFrame(0);
  // (8,4) is the centre of the 16x8 picture.
  const int code = FrameCode(PixelAt(p.flipBits[newest], 16, 8, 8, 4));
  ASSERT_GE(code, 0);
  // The other two buffers hold earlier frames, or nothing yet.
  for (int b = 0; b < graphics::kFlipBuffers; ++b) {
    // With newest skipped, every other buffer must read lower, which also holds for one that was
    // never written and reads no code.
    if (b == newest) continue;
    EXPECT_LT(FrameCode(PixelAt(p.flipBits[b], 16, 8, 8, 4)), code) << "buffer " << b;
  }
}

TEST_F(MovieTest, PauseHoldsThePositionAndPlayGoesOn) {
  // Three seconds, so the movie cannot end during the wait and the check after playing again.
  MakeCodedMovie("clip.avi", 16, 8, 25, 3.0);
  ASSERT_EQ(MovieLoad(1, Open("clip.avi")), 1);
  PlayToFirstFrame(1);
  ASSERT_EQ(MovieControl(1, kMoviePause, 0), 1);
  EXPECT_EQ(VideoStateGet(1), kMoviePaused);
  EXPECT_EQ(Record(1).state, kMoviePaused);
  const int held = MoviePositionGet(1);
  const int frames = frameTicks_.load();
  // At 25 frames per second, 150 ms would bring about three frames if the pause did not hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(MoviePositionGet(1), held);
  EXPECT_EQ(frameTicks_.load(), frames);

  ASSERT_EQ(MovieControl(1, kMoviePlay, 0), 1);
  EXPECT_EQ(VideoStateGet(1), kMoviePlaying);
  // Positions are in milliseconds; play must not return until the position has moved more than 10
  // ms past the held one.
  EXPECT_GT(MoviePositionGet(1), held + 10) << "play waits for playback to move on";
}

TEST_F(MovieTest, SeekGoesToWholeSecondsAndPlaysFromThere) {
  MakeCodedMovie("clip.avi", 16, 8, 10, 2.5);
  ASSERT_EQ(MovieLoad(0, Open("clip.avi")), 1);
  // MovieSeek returns the requested time, but the position goes to the whole second below it: 1999
  // gives 1000 and 999 gives 0.
  EXPECT_EQ(MovieSeek(0, 1999), 1999);
  EXPECT_EQ(MoviePositionGet(0), 1000);
  EXPECT_EQ(MovieSeek(0, 999), 999);
  EXPECT_EQ(MoviePositionGet(0), 0);
  // 1500 is taken as 1000 ms, where the 10 fps movie shows frame 10; the 2.5 s movie has frames 0
  // to 24.
  EXPECT_EQ(MovieSeek(0, 1500), 1500);

  const int buffer = PlayToFirstFrame(0);
  const int code = FrameCode(PixelAt(PlaneByNumber(kFirstFlipPlane).flipBits[buffer], 16, 8, 8, 4));
  EXPECT_GE(code, 10) << "frame 10 is the one at 1 s";
  EXPECT_LT(code, 25);
  // Slot 1 was never loaded, so seeking in it fails with -1.
  EXPECT_EQ(MovieSeek(1, 1000), -1) << "an empty slot";
}

TEST_F(MovieTest, AMovieThatEndedReportsStoppedWhilePlaying) {
  // 0.4 s at 25 fps is ten frames.
  MakeCodedMovie("short.avi", 16, 8, 25, 0.4);
  ASSERT_EQ(MovieLoad(3, Open("short.avi")), 1);
  ASSERT_EQ(MovieControl(3, kMoviePlay, 0), 1);
  ASSERT_TRUE(WaitFor([] { return VideoStateGet(3) == kMovieStopped; }));
  // A finished movie reports its full length, 400 ms, as its position.
  EXPECT_EQ(MoviePositionGet(3), 400);
  EXPECT_EQ(Record(3).state, kMoviePlaying) << "the record keeps the last command";
  EXPECT_EQ(MovieLoopCount(3), 0);
}

TEST_F(MovieTest, ALoopingMovieStartsAgainAndStopEndsTheLoop) {
  MakeCodedMovie("loop.avi", 16, 8, 25, 0.3);
  ASSERT_EQ(MovieLoad(0, Open("loop.avi")), 1);
  // The third argument 1 asks for looping and is kept in the record.
  ASSERT_EQ(MovieControl(0, kMoviePlay, 1), 1);
  EXPECT_EQ(Record(0).loop, 1);
  // Waiting for two restarts shows that looping goes on after the first wrap.
  ASSERT_TRUE(WaitFor([] { return MovieLoopCount(0) >= 2; }));
  EXPECT_EQ(VideoStateGet(0), kMoviePlaying);
  // After each wrap the position stays within the 300 ms movie.
  EXPECT_LE(MoviePositionGet(0), 300);

  ASSERT_EQ(MovieControl(0, kMovieStop, 0), 1);
  // Stopping clears the loop count, and the slot then reports stopped.
  EXPECT_EQ(MovieLoopCount(0), 0);
  EXPECT_EQ(Record(0).state, kMovieStopped);
  EXPECT_EQ(VideoStateGet(0), kMovieStopped) << "a stopped slot without its loop";
  const int position = MoviePositionGet(0);
  // 400 ms is longer than the 300 ms movie, so a restart would have moved the position.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(MoviePositionGet(0), position) << "no watcher rewinds a stopped movie";
}

TEST_F(MovieTest, ReleaseClosesTheSlotOnce) {
  MakeCodedMovie("clip.avi", 16, 8, 25, 1.0);
  ASSERT_EQ(MovieLoad(4, Open("clip.avi")), 1);
  PlayToFirstFrame(4, 1);
  // The first release closes the slot and returns 1; a second finds nothing open and returns 0.
  EXPECT_EQ(MovieRelease(4), 1);
  EXPECT_EQ(MovieRelease(4), 0);
  EXPECT_EQ(VideoStateGet(4), kMovieClosed);
  EXPECT_EQ(MovieNewestFrame(4), -1);
  EXPECT_EQ(MovieBufferForPlane(kFirstFlipPlane), -1);
  EXPECT_EQ(Record(4).inUse, 0);
  EXPECT_EQ(Record(4).state, kMovieClosed);
  // Play on a released slot returns 0 and leaves the record closed.
  EXPECT_EQ(MovieControl(4, kMoviePlay, 0), 0);
  EXPECT_EQ(Record(4).state, kMovieClosed);
}

TEST_F(MovieTest, AnotherCommandIsOnlyStoredAsTheState) {
  MakeCodedMovie("clip.avi", 16, 8, 25, 1.0);
  ASSERT_EQ(MovieLoad(0, Open("clip.avi")), 1);
  // 7 is none of the play, pause or stop commands; it returns 1 and both values are written into
  // the record as given.
  EXPECT_EQ(MovieControl(0, 7, 5), 1);
  EXPECT_EQ(Record(0).state, 7);
  EXPECT_EQ(Record(0).loop, 5);
  EXPECT_EQ(VideoStateGet(0), kMovieStopped) << "the movie itself did not change";
}

TEST_F(MovieTest, OpeningAnOpenSlotClosesWhatItHeld) {
  MakeCodedMovie("one.avi", 16, 8, 25, 1.0);
  MakeCodedMovie("two.avi", 32, 8, 25, 1.0);
  ASSERT_EQ(MovieLoad(0, Open("one.avi")), 1);
  PlayToFirstFrame(0);
  // Loading over an open slot drops the playing movie: the slot is stopped again, has no newest
  // frame and takes the new name and size.
  ASSERT_EQ(MovieLoad(0, Open("two.avi")), 1);
  EXPECT_EQ(VideoStateGet(0), kMovieStopped);
  EXPECT_EQ(MovieNewestFrame(0), -1);
  EXPECT_STREQ(Record(0).fileName, "two.avi");
  int w = 0, h = 0;
  ASSERT_TRUE(MovieSizeGet(0, &w, &h));
  EXPECT_EQ(w, 32);
}

TEST_F(MovieTest, VideoWithoutSoundAndSoundWithoutVideoBothPlayToTheirEnd) {
  MakeCodedMovie("mute.avi", 16, 8, 25, 0.3, false);
  tools::MovieRecipe tone = tools::LosslessRecipe(16, 8, 25, 0.3);
  tone.video = false;
  MakeMovie("tone.avi", tone);
  ASSERT_EQ(MovieLoad(0, Open("mute.avi")), 1);
  // Two slots on different planes play at the same time.
  ASSERT_EQ(MovieLoad(1, Open("tone.avi", kSecondFlipPlane)), 1);
  ASSERT_EQ(MovieControl(0, kMoviePlay, 0), 1);
  ASSERT_EQ(MovieControl(1, kMoviePlay, 0), 1);
  EXPECT_TRUE(WaitFor([] { return VideoStateGet(0) == kMovieStopped; }));
  EXPECT_TRUE(WaitFor([] { return VideoStateGet(1) == kMovieStopped; }));
  EXPECT_GE(MovieNewestFrame(0), 0);
  // A movie without pictures never assigns a buffer, even after playing to its end.
  EXPECT_EQ(MovieNewestFrame(1), -1) << "no picture to deliver";
}

TEST_F(MovieTest, ACompressedMovieWithItsSoundPlaysThrough) {
  // The default recipe, sized 64x48 and 0.6 s long with a tone at half amplitude.
  tools::MovieRecipe recipe;  // mpeg4 pictures and AAC sound in MP4, as the demo's movies
  recipe.width = 64;
  recipe.height = 48;
  recipe.seconds = 0.6;
  recipe.toneAmplitude = 0.5;
  MakeMovie("demo.mp4", recipe);
  ASSERT_EQ(MovieLoad(0, Open("demo.mp4")), 1);
  ASSERT_EQ(MovieControl(0, kMoviePlay, 0), 1);
  ASSERT_TRUE(WaitFor([] { return VideoStateGet(0) == kMovieStopped; }));
  // 0.6 s of pictures must bring at least five frame ticks.
  EXPECT_GE(frameTicks_.load(), 5);
  const std::vector<int16_t> heard = audio_.Kept();
  int peak = 0;
  // The magnitude is taken in int so that -32768 does not overflow.
  for (int16_t s : heard) peak = std::max(peak, std::abs(int{s}));
  // Half amplitude peaks near 16384, allowed to be off by about 3277.
  EXPECT_NEAR(peak, 0.5 * 32767, 0.1 * 32767);
  // Samples divided by channels gives frames, which must come to 0.6 s of audio within 0.1 s.
  EXPECT_NEAR(double(heard.size()) / platform::kAudioChannels, 0.6 * platform::kAudioRate,
              0.1 * platform::kAudioRate);
}

TEST_F(MovieTest, StopAllStopsEveryOpenMovie) {
  MakeCodedMovie("clip.avi", 16, 8, 25, 2.0);
  ASSERT_EQ(MovieLoad(0, Open("clip.avi")), 1);
  ASSERT_EQ(MovieLoad(3, Open("clip.avi", kSecondFlipPlane)), 1);
  ASSERT_EQ(MovieControl(0, kMoviePlay, 1), 1);
  ASSERT_EQ(MovieControl(3, kMoviePlay, 0), 1);
  // Both the looping slot 0 and the single run in slot 3 are stopped; slot 1, never loaded, stays
  // closed.
  MovieStopAll();
  EXPECT_EQ(VideoStateGet(0), kMovieStopped);
  EXPECT_EQ(VideoStateGet(3), kMovieStopped);
  EXPECT_EQ(VideoStateGet(1), kMovieClosed);
}

TEST_F(MovieTest, TheDirectModeShowsThePicturesInTheWholeWindow) {
  graphics::DisplayGeometry geometry;
  geometry.fullWidth = 40;
  geometry.fullHeight = 20;
  graphics::SetDisplayGeometry(geometry);
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> shown;
  // The sink receives whole-window pictures of 40x20 at three bytes a pixel, so the stride is 120;
  // copies are taken under the mutex the test later reads them with.
  graphics::SetFrameSink([&](const uint8_t* rows, int width, int height, int stride) {
    std::lock_guard lock(mutex);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(stride, 40 * 3);
    shown.emplace_back(rows, rows + size_t(stride) * size_t(height));
  });
  MakeCodedMovie("clip.avi", 16, 8, 25, 0.3, false);
  // Plane -1 sends pictures straight to the window and is kept in the record as -1.
  ASSERT_EQ(MovieLoad(0, Open("clip.avi", -1)), 1);
  EXPECT_EQ(Record(0).plane, -1);
  int w = 0, h = 0;
  ASSERT_TRUE(MovieSizeGet(0, &w, &h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  ASSERT_EQ(MovieControl(0, kMoviePlay, 0), 1);
  ASSERT_TRUE(WaitFor([] { return VideoStateGet(0) == kMovieStopped; }));
  ASSERT_EQ(MovieRelease(0), 1);
  EXPECT_EQ(MovieNewestFrame(0), -1) << "no FlipPlane buffers are involved";

  std::lock_guard lock(mutex);
  // At least the cleared window and one picture must have been shown.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(std::all_of(shown[0].begin(), shown[0].end(), [](uint8_t b) { return b == 0; }))
      << "the window is cleared as playback starts";
  const std::vector<uint8_t>& last = shown.back();
  // The 16x8 picture scaled to 40x20 still has the marker at the top-left pixel.
  EXPECT_EQ(PixelAt(last.data(), 40, 20, 0, 0), (Pixel{255, 255, 255})) << "scaled marker";
  // The bottom-right pixel of the window carries the body colour of a frame.
  EXPECT_GE(FrameCode(PixelAt(last.data(), 40, 20, 39, 19)), 0);
  // Every shown picture after the first clearing one counts one frame tick.
  EXPECT_EQ(frameTicks_.load(), static_cast<int>(shown.size()) - 1);
}

}  // namespace
}  // namespace nivar::movie::testing
