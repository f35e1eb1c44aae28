// What a slot refuses: numbers outside 0..4 for every operation, files that are missing, damaged
// or named too long, and target planes that are not FlipPlanes. Each refusal leaves the slot
// closed and the next good movie plays.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "movie/movie.h"
#include "movie/movie_fixture.h"
#include "support/temp_dir.h"

namespace nivar::movie::testing {
namespace {

TEST_F(MovieTest, SlotsOutsideZeroToFourAreRefusedByEveryOperation) {
  MakeCodedMovie("clip.avi", 16, 8, 25, 1.0);
  // Each entry pairs an operation with the value it returns when it refuses a slot.
  struct Operation {
    const char* name;
    std::function<int(int slot)> call;
    int refused;
  };
  const Operation operations[] = {
      {"MovieLoad", [](int s) { return MovieLoad(s, Open("clip.avi")); }, 0},
      {"MovieControl play", [](int s) { return MovieControl(s, kMoviePlay, 0); }, 0},
      {"MovieControl stop", [](int s) { return MovieControl(s, kMovieStop, 0); }, 0},
      {"MovieControl pause", [](int s) { return MovieControl(s, kMoviePause, 0); }, 0},
      {"MovieRelease", [](int s) { return MovieRelease(s); }, 0},
      {"MovieSeek", [](int s) { return MovieSeek(s, 1000); }, -1},
      {"MoviePositionGet", [](int s) { return MoviePositionGet(s); }, -1},
      {"VideoStateGet", [](int s) { return VideoStateGet(s); }, kMovieClosed},
      {"MovieNewestFrame", [](int s) { return MovieNewestFrame(s); }, -1},
      {"MovieLoopCount", [](int s) { return MovieLoopCount(s); }, 0},
      {"MovieSizeGet",
       [](int s) {
         // The -7 values catch writes: MovieSizeGet must neither succeed nor touch either output,
         // and the lambda returns 1 if it did either.
         int w = -7, h = -7;
         const bool got = MovieSizeGet(s, &w, &h);
         return got || w != -7 || h != -7 ? 1 : 0;
       },
       0},
  };
  // Records before and after must match, so refusals write nothing.
  const MovieSlotRecords before = ReadMovieRecords();
  for (int slot : {-1, 5, 1000, -1000}) {
    for (const Operation& op : operations)
      EXPECT_EQ(op.call(slot), op.refused) << op.name << " slot " << slot;
  }
  const MovieSlotRecords after = ReadMovieRecords();
  EXPECT_TRUE(SameRecords(before, after)) << "no record was touched";
  // Out-of-range slots are refused without a report.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MovieTest, MoviesThatCannotPlayAreReportedAndLeaveTheSlotClosed) {
  MakeCodedMovie("good.avi", 16, 8, 25, 1.0);
  nivar::testing::WriteFile(dir_.path() + "/movie/notes.avi", "this is no movie at all\n");
  // A real header cut short: the container opens but holds nothing that decodes.
  const std::string good = nivar::testing::ReadFile(dir_.path() + "/movie/good.avi");
  // The first 64 bytes of a good file.
  nivar::testing::WriteFile(dir_.path() + "/movie/cut.avi", good.substr(0, 64));
  struct Case {
    std::string name;
    int plane;
    const char* report;
  };
  // 32 bytes, one more than the longest name accepted in ANameOfThirtyOneBytesStillFitsItsRecord.
  const std::string longName(32, 'm');
  const Case cases[] = {
      {"missing.avi", kFirstFlipPlane, "source file not found."},
      {"notes.avi", kFirstFlipPlane, "add source to graph failed."},
      {"cut.avi", kFirstFlipPlane, "add source to graph failed."},
      {longName, kFirstFlipPlane, "影片文件名须在31字节以内 : "},
      {"good.avi", 0, "影片输出平面编号不能使用影片平面以外的平面"},
      {"good.avi", 1, "影片输出平面编号不能使用影片平面以外的平面"},
      {"good.avi", kFirstFlipPlane - 1, "影片输出平面编号不能使用影片平面以外的平面"},
      {"good.avi", kLastFlipPlane + 1, "影片输出平面编号不能使用影片平面以外的平面"},
  };
  for (const Case& c : cases) {
    // Each case starts from a playing-ready slot, so the refusal is also seen to close the movie
    // that was open.
    ASSERT_EQ(MovieLoad(1, Open("good.avi")), 1);
    const size_t seen = Reports().size();
    EXPECT_EQ(MovieLoad(1, Open(c.name, c.plane)), 0) << c.name;
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), seen + 1) << c.name;
    // Each refusal adds exactly one report, which must start with the expected text; the long-name
    // message has more after it, so only the start is compared.
    EXPECT_EQ(reports.back().rfind(c.report, 0), 0u) << reports.back();
    EXPECT_EQ(VideoStateGet(1), kMovieClosed) << c.name;
    EXPECT_EQ(Record(1).inUse, 0);
    EXPECT_EQ(Record(1).state, kMovieClosed);
  }
  // The game goes on: the slot takes the next movie.
  ASSERT_EQ(MovieLoad(1, Open("good.avi")), 1);
  EXPECT_GE(PlayToFirstFrame(1), 0);
}

TEST_F(MovieTest, ANameOfThirtyOneBytesStillFitsItsRecord) {
  // 27 + 4 is 31 bytes, the longest name accepted, which the record keeps whole.
  const std::string name = std::string(27, 'n') + ".avi";
  ASSERT_EQ(name.size(), 31u);
  MakeCodedMovie(name, 16, 8, 25, 1.0);
  ASSERT_EQ(MovieLoad(0, Open(name)), 1);
  EXPECT_EQ(std::string(Record(0).fileName), name);
}

TEST_F(MovieTest, FileNamesAreFoundWithoutRegardToCase) {
  // The file is stored as Opening.AVI and loaded as opening.avi without a report.
  MakeCodedMovie("Opening.AVI", 16, 8, 25, 1.0);
  EXPECT_EQ(MovieLoad(0, Open("opening.avi")), 1);
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace nivar::movie::testing
