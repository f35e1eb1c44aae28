/*
 * Sets up and tears down the shared movie test fixture. SetUp makes a temp game folder with a
 * movie folder and switches the working directory into it. It installs recorded message boxes and
 * a headless audio device, and creates planes from a small window config. It also fills the movie
 * hooks, so frame arrivals are counted and auto layer values and save-point records are kept on
 * the fixture. TearDown undoes each of these in turn. The helpers write movies into the folder,
 * build load requests, poll with a deadline, and read pixels and frame codes from bottom-up
 * buffers.
 */
#include "movie/movie_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/user_settings.h"
#include "graphics/plane.h"

namespace nivar::movie::testing {

graphics::PlaneConfig MovieTest::WindowConfig() {
  graphics::PlaneConfig c;
  c.screenWidth = c.windowWidth = c.displayWidth = kWindowWidth;
  c.screenHeight = c.windowHeight = c.displayHeight = kWindowHeight;
  c.lastWidth = kWindowWidth;
  c.lastHeight = kWindowHeight;
  // maxPlane is set to the first FlipPlane's number, and maxFlipPlane counts the planes 4 to 6
  // inclusive: 6 - 4 + 1 = 3.
  c.maxPlane = kFirstFlipPlane;
  c.maxFlipPlane = kLastFlipPlane - kFirstFlipPlane + 1;
  c.maxLayer = 4;
  c.maxChildLayer = 1;
  c.maxCharLayer = 2;
  return c;
}

void MovieTest::SetUp() {
  // The movie folder is created before the directory change, and ScopedChdir is held by pointer so
  // TearDown can leave the folder by resetting it.
  std::filesystem::create_directories(dir_.path() + "/movie");
  chdir_ = std::make_unique<nivar::testing::ScopedChdir>(dir_.path());
  platform::SetMessageBoxes(&boxes_);
  platform::SetAudioDevice(&audio_);
  // Inside SetUp, ASSERT_TRUE ends the test with a fatal failure if the planes cannot be made.
  ASSERT_TRUE(graphics::CreatePlanes(WindowConfig()));
  // Full: a load's volume of 10000 plays at the level of the file.
  Settings().movieVolume = 100;
  MovieHooks& hooks = Hooks();
  // The hooks capture this fixture, which is why TearDown empties them. frameTicks_ is counted
  // with an atomic add.
  hooks.frameArrived = [this] { frameTicks_.fetch_add(1); };
  hooks.setAutoIntLayer = [this](int32_t v) { autoIntLayer_.push_back(v); };
  hooks.keepInSavePoint = [this](const MovieSlotRecords& r) { keptInSavePoint_.push_back(r); };
}

void MovieTest::TearDown() {
  // Movies are reset first, while the planes and hooks they may use still exist. The hooks are
  // emptied before the fixture they capture goes away, and the directory change is undone last.
  ResetMoviesForNewGame();
  Hooks() = MovieHooks{};
  graphics::ReleasePlanes();
  graphics::Graphics().hooks = graphics::GraphicsHooks{};
  platform::SetAudioDevice(nullptr);
  platform::SetMessageBoxes(nullptr);
  Settings() = UserSettings{};
  chdir_.reset();
}

void MovieTest::MakeMovie(const std::string& name, const tools::MovieRecipe& recipe) {
  std::string error;
  // On failure the writer's error text is streamed into the assertion message. A failed ASSERT in
  // a helper returns only from the helper.
  ASSERT_TRUE(tools::WriteMovie(dir_.path() + "/movie/" + name, recipe, &error)) << error;
}

void MovieTest::MakeCodedMovie(const std::string& name, int width, int height, int fps,
                               double seconds, bool audio) {
  // Only the audio flag changes the lossless recipe. For example, MakeCodedMovie("narrow.avi", 40,
  // 12, 25, 1.0, false) writes a silent 40x12 movie.
  tools::MovieRecipe recipe = tools::LosslessRecipe(width, height, fps, seconds);
  recipe.audio = audio;
  MakeMovie(name, recipe);
}

// Sets only the name, plane and volume; every other field keeps MovieOpen's defaults.
MovieOpen MovieTest::Open(std::string_view name, int plane, int volume) {
  MovieOpen open;
  open.fileName = name;
  open.plane = plane;
  open.volume = volume;
  return open;
}

bool MovieTest::WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (!done()) {
    // Polls every 2 ms for up to 30000 ms. Past the deadline it asks once more, so a condition
    // that came true during the last sleep still counts.
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int MovieTest::PlayToFirstFrame(int slot, int loop) {
  // Play must return 1 and a frame must arrive within the patience. The newest frame index is read
  // only after the wait.
  EXPECT_EQ(MovieControl(slot, kMoviePlay, loop), 1);
  EXPECT_TRUE(WaitFor([slot] { return MovieNewestFrame(slot) >= 0; }));
  return MovieNewestFrame(slot);
}

std::vector<std::string> MovieTest::Reports() {
  std::vector<std::string> out;
  // Keeps only the text of each box the recorder showed, in order.
  for (const platform::BoxRequest& box : boxes_.Shown()) out.push_back(box.text);
  return out;
}

MovieSlotRecord MovieTest::Record(int slot) {
  // Copies the whole record set and indexes its slots directly.
  return ReadMovieRecords().slots[slot];
}

Pixel PixelAt(const uint8_t* bottomUp, int width, int height, int x, int y) {
  // Rows are stored bottom-up at 3 bytes a pixel, so a top-based y maps to row height-1-y. In a
  // 40x12 buffer, (31, 11) is row 0 at byte offset 31*3 = 93.
  const uint8_t* p = bottomUp + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
  return {p[0], p[1], p[2]};
}

int FrameCode(const Pixel& p) {
  // Tries the 28 frame-code colours in order and returns the first one that matches in all three
  // channels exactly. A colour off by a single step gives -1.
  for (int k = 0; k < 28; ++k) {
    const tools::BgrColour c = tools::FrameCodeColour(k);
    if (p.b == c.b && p.g == c.g && p.r == c.r) return k;
  }
  return -1;
}

}  // namespace nivar::movie::testing
