/*
 * Prepares each graphics test and undoes it afterwards. SetUp moves into the test's temp
 * directory, records message boxes, creates planes from SmallConfig, installs the default keys and
 * a picture-pack hook that serves `pack_` entries. TearDown releases the planes, clears the hooks,
 * stops recording and returns to the previous directory.
 */
#include "graphics/graphics_fixture.h"

#include <cstring>

#include "platform/paths.h"

namespace nivar::graphics::testing {

PlaneConfig GraphicsTest::SmallConfig() {
  PlaneConfig c;
  c.screenWidth = c.windowWidth = c.displayWidth = 16;
  c.screenHeight = c.windowHeight = c.displayHeight = 12;
  c.lastWidth = 4;
  c.lastHeight = 2;
  c.maxPlane = 4;
  c.maxFlipPlane = 1;
  c.maxLayer = 6;
  c.maxChildLayer = 3;
  c.maxCharLayer = 4;
  return c;
}

void GraphicsTest::SetUp() {
  previous_ = platform::CurrentDirectory();
  ASSERT_TRUE(platform::ChangeDirectory(dir_.path()));
  platform::SetMessageBoxes(&boxes_);
  ASSERT_TRUE(CreatePlanes(SmallConfig()));
  Graphics().grKeys = DefaultGrKeys();
  // The hook returns -1 when a name is missing or too big for the buffer, otherwise copies the
  // entry and returns its size. An empty entry returns 0 without calling memcpy.
  Graphics().hooks.readPicturePack = [this](std::string_view name, uint8_t* buffer,
                                            size_t capacity) -> int64_t {
    auto it = pack_.find(std::string(name));
    if (it == pack_.end() || it->second.size() > capacity) return -1;
    if (!it->second.empty()) std::memcpy(buffer, it->second.data(), it->second.size());
    return int64_t(it->second.size());
  };
}

void GraphicsTest::TearDown() {
  // The planes are released before the hooks are reset.
  ReleasePlanes();
  Graphics().hooks = GraphicsHooks{};
  platform::SetMessageBoxes(nullptr);
  platform::ChangeDirectory(previous_);
}

std::vector<std::string> GraphicsTest::Reports() {
  std::vector<std::string> texts;
  for (const auto& box : boxes_.Shown()) texts.push_back(box.text);
  return texts;
}

}  // namespace nivar::graphics::testing
