// The movie instructions 60 to 69 run through the interpreter: their argument checks and
// messages, what they store, and the volume that sound switched off passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/graphics_state.h"
#include "movie/movie.h"
#include "movie/movie_fixture.h"
#include "platform/audio_output.h"
#include "script/registers.h"
#include "script_env.h"
#include "script_text.h"
#include "sound/sound_state.h"
#include "tools/movie/movie_writer.h"

namespace nivar::script {
namespace {

using movie::testing::kFirstFlipPlane;
using movie::testing::kLastFlipPlane;
using nivar::testing::Lines;
using nivar::testing::ScriptEnv;

// The exact text the interpreter reports for a load whose plane is not a FlipPlane. The whole
// report list is compared against it.
constexpr const char* kPlaneMessage = "影片输出平面编号不能使用影片平面以外的平面";

class MovieInstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Borrows the movie fixture's window config so planes 4 to 6 are the FlipPlanes here too,
    // without using that fixture.
    ASSERT_TRUE(graphics::CreatePlanes(movie::testing::MovieTest::WindowConfig()));
    platform::SetAudioDevice(&audio_);
    std::filesystem::create_directories(env_.path() + "/movie");
    std::string error;
    // Every test gets a 24x16, 25 fps, two-second movie at movie/clip.avi. Its size is what
    // instruction 69 later reports.
    ASSERT_TRUE(tools::WriteMovie(env_.path() + "/movie/clip.avi",
                                  tools::LosslessRecipe(24, 16, 25, 2.0), &error))
        << error;
    // _v, _w and _h receive the answers of the query instructions.
    for (const char* name : {"_v", "_w", "_h"}) ASSERT_TRUE(CreateRegister(name, kRegInt));
  }
  void TearDown() override {
    movie::ResetMoviesForNewGame();
    // Sound is switched back on because one test turns it off and the setting outlives the test.
    sound::Sound().soundEnabled.store(1);
    platform::SetAudioDevice(nullptr);
    graphics::ReleasePlanes();
  }
  void Run(const std::string& statement) { env_.RunScript(Lines({statement})); }
  // Builds instruction 61 from the file, the slot, user values 1 to 4, the volume and the plane.
  // For example, Load(1, 10000, 6) gives 61("clip.avi",1,1,2,3,4,10000,6).
  static std::string Load(int slot, int volume, int plane) {
    return "61(\"clip.avi\"," + std::to_string(slot) + ",1,2,3,4," + std::to_string(volume) + "," +
           std::to_string(plane) + ")";
  }

  ScriptEnv env_;
  platform::HeadlessAudioDevice audio_;
};

TEST_F(MovieInstructionTest, MovieLoadTakesFlipPlanesOnly) {
  // Planes below 4, above 6 and far out of range each draw exactly one report and leave slot 0
  // closed.
  for (int plane : {0, 1, kFirstFlipPlane - 1, kLastFlipPlane + 1, 5000}) {
    env_.ClearReports();
    Run(Load(0, 10000, plane));
    EXPECT_EQ(env_.Reports(), std::vector<std::string>{kPlaneMessage}) << "plane " << plane;
    EXPECT_EQ(movie::VideoStateGet(0), movie::kMovieClosed);
  }
  env_.ClearReports();
  Run(Load(1, 10000, kLastFlipPlane));
  EXPECT_TRUE(env_.Reports().empty());
  const movie::MovieSlotRecord r = movie::ReadMovieRecords().slots[1];
  EXPECT_EQ(r.inUse, 1);
  // user[0] and user[3] hold the first and last of the four values 1, 2, 3, 4 passed to 61.
  EXPECT_EQ(r.user[0], 1);
  EXPECT_EQ(r.user[3], 4);
  EXPECT_EQ(r.volume, 10000);
  EXPECT_EQ(r.plane, kLastFlipPlane);
  EXPECT_STREQ(r.fileName, "clip.avi");
}

TEST_F(MovieInstructionTest, SoundSwitchedOffOpensMoviesSilent) {
  // With sound off, the requested 10000 is stored as 0. Once sound is back on, a later load stores
  // its volume as given.
  sound::Sound().soundEnabled.store(0);
  Run(Load(2, 10000, kFirstFlipPlane));
  EXPECT_EQ(movie::ReadMovieRecords().slots[2].volume, 0);
  sound::Sound().soundEnabled.store(1);
  Run(Load(2, 8000, kFirstFlipPlane));
  EXPECT_EQ(movie::ReadMovieRecords().slots[2].volume, 8000);
}

TEST_F(MovieInstructionTest, SlotsOutsideZeroToFourAreReportedAndStoreNothing) {
  // Instructions 61, 60, 62, 64, 65, 68 and 69 each get slot 5 or -1. Each must give one
  // slot-range report and write no register.
  for (const std::string& statement :
       {Load(5, 10000, kFirstFlipPlane), std::string("60(-1)"), std::string("62(5,1,0)"),
        std::string("64(-1,1000)"), std::string("65(5,_v)"), std::string("68(-1,_v)"),
        std::string("69(5,_w,_h)")}) {
    env_.ClearReports();
    // The preset 77 shows any write to _v or _w by a rejected instruction.
    ASSERT_TRUE(InsertRegister("_v", 77));
    ASSERT_TRUE(InsertRegister("_w", 77));
    Run(statement);
    const std::vector<std::string> reports = env_.Reports();
    ASSERT_EQ(reports.size(), 1u) << statement;
    EXPECT_NE(reports[0].find("影片编号请设为0～4"), std::string::npos) << reports[0];
    EXPECT_EQ(IntRead("_v"), 77) << statement;
    EXPECT_EQ(IntRead("_w"), 77) << statement;
  }
}

TEST_F(MovieInstructionTest, QueriesStoreWhatTheSlotAnswers) {
  // Before any load, 65 answers -1, 68 answers closed, and 69 leaves _w untouched.
  Run("65(3,_v)");
  EXPECT_EQ(IntRead("_v"), -1) << "no movie";
  Run("68(3,_v)");
  EXPECT_EQ(IntRead("_v"), movie::kMovieClosed);
  ASSERT_TRUE(InsertRegister("_w", 9));
  Run("69(3,_w,_h)");
  EXPECT_EQ(IntRead("_w"), 9) << "no size without a movie";

  Run(Load(3, 10000, kFirstFlipPlane));
  Run("69(3,_w,_h)");
  EXPECT_EQ(IntRead("_w"), 24);
  EXPECT_EQ(IntRead("_h"), 16);
  // The test expects a volume set to 1999 through 64 to read back as 1000 through 65.
  Run("64(3,1999)");
  Run("65(3,_v)");
  EXPECT_EQ(IntRead("_v"), 1000);
  // The second argument of 62 picks the state: 3 pauses and 1 plays, as 68 then shows.
  Run("62(3,3,0)");
  Run("68(3,_v)");
  EXPECT_EQ(IntRead("_v"), movie::kMoviePaused);
  Run("62(3,1,0)");
  Run("68(3,_v)");
  EXPECT_EQ(IntRead("_v"), movie::kMoviePlaying);
  Run("60(3)");
  Run("68(3,_v)");
  EXPECT_EQ(IntRead("_v"), movie::kMovieClosed);
  Run("63(_v)");
  EXPECT_EQ(IntRead("_v"), 0) << "no display to show an overlay";
  EXPECT_TRUE(env_.Reports().empty());
}

TEST_F(MovieInstructionTest, PauseAllAndResumeAllTakeTheMoviesDownAndBack) {
  Run(Load(0, 10000, kFirstFlipPlane));
  // Playing with loop 1 before the pause-all checks that resume-all brings back the loop flag, not
  // just the playing state.
  Run("62(0,1,1)");
  Run("66()");
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMovieClosed);
  Run("67()");
  EXPECT_EQ(movie::VideoStateGet(0), movie::kMoviePlaying);
  EXPECT_EQ(movie::ReadMovieRecords().slots[0].loop, 1);
}

}  // namespace
}  // namespace nivar::script
