// Taking every movie down around a system screen and rebuilding them, the records that save
// points keep meanwhile, and the game reset.
#include <gtest/gtest.h>

#include <cstring>

#include "movie/movie.h"
#include "movie/movie_fixture.h"

namespace nivar::movie::testing {
namespace {

// Every test starts with a four-second movie and a 0.3 s loop on disk.
class MovieSuspendTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    MakeCodedMovie("long.avi", 16, 8, 25, 4.0);
    MakeCodedMovie("loop.avi", 16, 8, 25, 0.3);
  }
};

TEST_F(MovieSuspendTest, PauseAllTakesEveryMovieDownAndResumeAllRebuildsThemAsTheyWere) {
  ASSERT_EQ(MovieLoad(0, Open("long.avi")), 1);                        // playing, once
  ASSERT_EQ(MovieLoad(1, Open("loop.avi", kSecondFlipPlane)), 1);      // playing, looped
  // Slot 3 targets the last FlipPlane at volume 5000 and is paused after a seek.
  ASSERT_EQ(MovieLoad(3, Open("long.avi", kLastFlipPlane, 5000)), 1);  // paused
  ASSERT_EQ(MovieControl(0, kMoviePlay, 0), 1);
  ASSERT_EQ(MovieControl(1, kMoviePlay, 1), 1);
  ASSERT_EQ(MovieSeek(3, 2500), 2500);
  ASSERT_EQ(MovieControl(3, kMoviePause, 0), 1);
  // Slot 0 must be past 1.1 s so that its saved position has a whole second to fall back to.
  ASSERT_TRUE(WaitFor([] { return MoviePositionGet(0) >= 1100; }));

  // The take-down closes every slot but keeps the records as they were.
  ASSERT_EQ(MoviePauseAll(), 1);
  for (int slot = 0; slot < kMovieSlots; ++slot)
    EXPECT_EQ(VideoStateGet(slot), kMovieClosed) << slot;
  EXPECT_EQ(autoIntLayer_, (std::vector<int32_t>{1, 1, 1}));
  // What a save made now holds: the movies as they were, with their positions.
  const MovieSlotRecords held = ReadMovieRecords();
  EXPECT_EQ(held.slots[0].state, kMoviePlaying);
  EXPECT_GE(held.slots[0].savedPosition, 1100);
  EXPECT_EQ(held.slots[1].loop, 1);
  EXPECT_EQ(held.slots[3].state, kMoviePaused);
  // The seek to 2500 is kept as 2000, the whole second below.
  EXPECT_EQ(held.slots[3].savedPosition, 2000);
  EXPECT_EQ(held.slots[2].inUse, 0);
  // The take-down hands the fixture one copy of the records, equal to the live ones.
  ASSERT_EQ(keptInSavePoint_.size(), 1u);
  EXPECT_TRUE(SameRecords(keptInSavePoint_[0], held));

  EXPECT_EQ(MoviePauseAll(), 1) << "a second take-down does nothing";
  // The second call returns 1 without adding another copy.
  EXPECT_EQ(keptInSavePoint_.size(), 1u);

  ASSERT_EQ(MovieResumeAll(), 1);
  EXPECT_EQ(autoIntLayer_.back(), 0);
  EXPECT_EQ(VideoStateGet(0), kMoviePlaying);
  // Slot 0 restarts from the whole second below where it was, and its record keeps the saved
  // position.
  EXPECT_GE(MoviePositionGet(0), 1000) << "from the whole second it stopped in";
  EXPECT_EQ(Record(0).savedPosition, held.slots[0].savedPosition);
  EXPECT_EQ(VideoStateGet(3), kMoviePaused);
  // Slot 3 comes back paused at 2000 with its volume.
  EXPECT_EQ(MoviePositionGet(3), 2000);
  EXPECT_EQ(Record(3).volume, 5000);
  EXPECT_EQ(VideoStateGet(2), kMovieClosed) << "an unused slot stays closed";
  EXPECT_EQ(Record(1).loop, 1);
  ASSERT_TRUE(WaitFor([] { return MovieLoopCount(1) >= 1; })) << "still looping";
  EXPECT_EQ(VideoStateGet(1), kMoviePlaying);
  // The rebuild hands over a second copy, in which slot 3 is still paused.
  ASSERT_EQ(keptInSavePoint_.size(), 2u);
  EXPECT_EQ(keptInSavePoint_[1].slots[3].state, kMoviePaused);

  const size_t kept = keptInSavePoint_.size();
  // Returns 1 but hands over nothing new.
  EXPECT_EQ(MovieResumeAll(), 1) << "a rebuild while up does nothing";
  EXPECT_EQ(keptInSavePoint_.size(), kept);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MovieSuspendTest, RestoredRecordsStartNoMovieUntilTheMoviesAreRebuilt) {
  // A record built by hand: slot 2 plays looped from 1500 ms on the second plane.
  MovieSlotRecords saved{};
  MovieSlotRecord& r = saved.slots[2];
  r.inUse = 1;
  r.state = kMoviePlaying;
  r.loop = 1;
  r.volume = 10000;
  r.savedPosition = 1500;
  std::strcpy(r.fileName, "long.avi");
  r.plane = kSecondFlipPlane;

  // Restoring only writes the records; no movie opens.
  RestoreMovieRecords(saved);
  EXPECT_TRUE(SameRecords(ReadMovieRecords(), saved));
  EXPECT_EQ(VideoStateGet(2), kMovieClosed) << "restoring opens nothing";

  // A save loaded while the movies are down is what the rebuild brings back.
  ASSERT_EQ(MovieLoad(0, Open("loop.avi")), 1);
  ASSERT_EQ(MoviePauseAll(), 1);
  // Restoring while the movies are down replaces what the rebuild will use.
  RestoreMovieRecords(saved);
  EXPECT_TRUE(SameRecords(ReadMovieRecords(), saved));
  ASSERT_EQ(MovieResumeAll(), 1);
  // The rebuild follows the restored records, in which slot 0 is unused, so the movie loaded
  // before is not reopened.
  EXPECT_EQ(VideoStateGet(0), kMovieClosed) << "the movie of before the load is gone";
  EXPECT_EQ(VideoStateGet(2), kMoviePlaying);
  // Saved at 1500, slot 2 resumes from 1000 or later and feeds its plane.
  EXPECT_GE(MoviePositionGet(2), 1000);
  EXPECT_EQ(MovieBufferForPlane(kSecondFlipPlane), MovieNewestFrame(2));
}

TEST_F(MovieSuspendTest, ARecordThatCannotBeRebuiltIsReportedAndTheOthersComeBack) {
  MovieSlotRecords saved{};
  for (int slot : {0, 1}) {
    saved.slots[slot].inUse = 1;
    saved.slots[slot].state = kMovieStopped;
    saved.slots[slot].plane = kFirstFlipPlane;
    std::strcpy(saved.slots[slot].fileName, "long.avi");
  }
  // Slot 0's name fills the whole field with no terminating zero, and slot 1 targets plane 2; the
  // test expects both to fail, each with one report.
  std::memset(saved.slots[0].fileName, 'x', kMovieFileNameSize);  // no end inside the field
  saved.slots[1].plane = 2;
  // Slot 4 is open before the take-down but absent from the restored records, so it must not come
  // back either.
  ASSERT_EQ(MovieLoad(4, Open("long.avi")), 1);
  ASSERT_EQ(MoviePauseAll(), 1);
  RestoreMovieRecords(saved);
  ASSERT_EQ(MovieResumeAll(), 1);
  EXPECT_EQ(Reports().size(), 2u);
  EXPECT_EQ(VideoStateGet(0), kMovieClosed);
  EXPECT_EQ(VideoStateGet(1), kMovieClosed);
  // The record that could not be rebuilt is left unused.
  EXPECT_EQ(Record(0).inUse, 0);
}

TEST_F(MovieSuspendTest, TheGameResetClosesEveryMovieAndClearsTheRecords) {
  ASSERT_EQ(MovieLoad(0, Open("loop.avi")), 1);
  ASSERT_EQ(MovieLoad(4, Open("long.avi", kSecondFlipPlane)), 1);
  ASSERT_EQ(MovieControl(0, kMoviePlay, 1), 1);
  ASSERT_EQ(MoviePauseAll(), 1);
  // The reset while the movies are down clears every record to zero, so the rebuild has nothing to
  // open.
  ResetMoviesForNewGame();
  const MovieSlotRecords none{};
  EXPECT_TRUE(SameRecords(ReadMovieRecords(), none));
  ASSERT_EQ(MovieResumeAll(), 1);
  for (int slot = 0; slot < kMovieSlots; ++slot)
    EXPECT_EQ(VideoStateGet(slot), kMovieClosed) << "nothing of the old game comes back";
}

}  // namespace
}  // namespace nivar::movie::testing
