// A visit to the system screens takes the movies down for its length and brings them back as
// they were when it returns to the game; the end of a scene replay and back to the title from the
// bar end them.
#include <gtest/gtest.h>

#include <filesystem>

#include "movie/movie.h"
#include "platform/audio_output.h"
#include "screens/game_flow.h"
#include "screens/screens.h"
#include "screens/screens_fixture.h"
#include "script_text.h"
#include "tools/movie/movie_writer.h"

namespace nivar::testing {
namespace {

// Adds to the screens fixture a looping, sound-only movie in slot 0, and a fake system screen 7
// that notes slot 0's state while it is shown.
class MovieScreensTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    platform::SetAudioDevice(&audio_);
    std::filesystem::create_directories(env_->path() + "/movie");
    tools::MovieRecipe tone = tools::LosslessRecipe(16, 8, 25, 2.0);
    // The movie has no video and is loaded with plane -1. Both its load and its play must return
    // 1.
    tone.video = false;
    std::string error;
    ASSERT_TRUE(tools::WriteMovie(env_->path() + "/movie/tone.avi", tone, &error)) << error;
    movie::MovieOpen open;
    open.fileName = "tone.avi";
    open.plane = -1;
    open.volume = 10000;
    ASSERT_EQ(movie::MovieLoad(0, open), 1);
    ASSERT_EQ(movie::MovieControl(0, movie::kMoviePlay, 1), 1);
    RegisterFakes({});
    // Screen 7 returns 1. The state it saves in during_ shows what the visit did to the movie.
    screens::RegisterScreen(7, [this](const screens::ScreenContext&) {
      during_ = movie::VideoStateGet(0);
      return 1;
    });
  }
  void TearDown() override {
    movie::ResetMoviesForNewGame();
    platform::SetAudioDevice(nullptr);
    ScreensTest::TearDown();
  }

  platform::HeadlessAudioDevice audio_;
  int during_ = 0;
};

TEST_F(MovieScreensTest, AVisitThatReturnsToTheGameResumesTheMovies) {
  // A screen returning 1 leads back to the game: the movie is closed during the visit, then
  // playing and still looping after it.
  EXPECT_EQ(screens::RunSystemScreen(7, 0, 1, 0), 1);
  EXPECT_EQ(during_, movie::kMovieClosed);
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMoviePlaying);
  EXPECT_EQ(movie::ReadMovieRecords().slots[0].loop, 1) << "still looping";
}

TEST_F(MovieScreensTest, AVisitThatLeavesKeepsThemDown) {
  // Screen 1 makes the visit return 0, and the movie stays closed afterwards.
  EXPECT_EQ(screens::RunSystemScreen(1, 0, 1, 0), 0);
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMovieClosed);
}

TEST_F(MovieScreensTest, TheEndOfASceneReplayEndsItsMovies) {
  env_->AddScript("00TitleSC.dat", Lines({"0", "$SceneStart", "0"}));
  // Pausing first puts slot 0 in the state a screen visit leaves it in. Ending the replay must
  // then clear the record, so the later resume-all has nothing to bring back.
  movie::MoviePauseAll();
  screens::EndRecollection(0);
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMovieClosed);
  EXPECT_EQ(movie::ReadMovieRecords().slots[0].inUse, 0);
  movie::MovieResumeAll();
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMovieClosed) << "the replay's movie came back";
}

TEST_F(MovieScreensTest, BackToTheTitleFromTheBarEndsTheMovies) {
  env_->AddScript("00Init.dat", Lines({"0", "$INIT", "0"}));
  // The queued OK answers the message box shown on the way back to the title.
  boxes_.QueueAnswer(platform::BoxAnswer::kOk);
  EXPECT_TRUE(screens::BackToTitleFromBar());
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMovieClosed);
  movie::MovieResumeAll();
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMovieClosed) << "the old game's movie came back";
}

}  // namespace
}  // namespace nivar::testing
