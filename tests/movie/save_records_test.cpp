// The slot records inside the game-state block: a save point holds them, a restore brings them
// back without opening a movie.
#include <gtest/gtest.h>

#include <memory>

#include "movie/movie.h"
#include "movie/movie_fixture.h"
#include "save/game_block.h"
#include "save/save_files.h"
#include "save/save_state.h"

namespace nivar::movie::testing {
namespace {

// Slot 1 plays looped on the second plane with user word 2 set, so the captured block holds
// non-default values to compare.
TEST_F(MovieTest, SavePointsHoldTheRecordsAndARestoreOpensNoMovie) {
  MakeCodedMovie("clip.avi", 16, 8, 25, 2.0);
  MovieOpen open = Open("clip.avi", kSecondFlipPlane, 6000);
  open.user[2] = 480;
  ASSERT_EQ(MovieLoad(1, open), 1);
  ASSERT_EQ(MovieControl(1, kMoviePlay, 1), 1);

  auto block = std::make_unique<save::GameStateBlock>();
  save::CaptureGameState(block.get());
  // A copy is kept because the reset below clears the live records.
  const MovieSlotRecords saved = block->movieSlots;
  EXPECT_TRUE(SameRecords(saved, ReadMovieRecords()));
  EXPECT_EQ(saved.slots[1].state, kMoviePlaying);
  EXPECT_EQ(saved.slots[1].loop, 1);
  EXPECT_EQ(saved.slots[1].user[2], 480);

  ResetMoviesForNewGame();
  // Applying the block brings back equal records, but only the records: the slot itself stays
  // closed.
  save::ApplyGameState(*block);
  EXPECT_TRUE(SameRecords(ReadMovieRecords(), saved));
  EXPECT_EQ(VideoStateGet(1), kMovieClosed) << "the record says playing; no movie was opened";
  EXPECT_EQ(MovieNewestFrame(1), -1);
}

TEST_F(MovieTest, ASaveMadeWhileTheMoviesAreDownHoldsThemAsTheyWere) {
  MakeCodedMovie("clip.avi", 16, 8, 25, 2.0);
  ASSERT_EQ(MovieLoad(0, Open("clip.avi")), 1);
  ASSERT_EQ(MovieControl(0, kMoviePlay, 0), 1);
  // With every movie taken down, a capture must still hold slot 0 as in use and playing, the same
  // records the fixture kept at the take-down.
  ASSERT_EQ(MoviePauseAll(), 1);
  auto block = std::make_unique<save::GameStateBlock>();
  save::CaptureGameState(block.get());
  EXPECT_EQ(block->movieSlots.slots[0].inUse, 1);
  EXPECT_EQ(block->movieSlots.slots[0].state, kMoviePlaying);
  EXPECT_TRUE(SameRecords(block->movieSlots, keptInSavePoint_.back()));
}

}  // namespace
}  // namespace nivar::movie::testing
