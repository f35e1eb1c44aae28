// A small engine graphics state for one test: planes of a tiny window, recorded message boxes,
// a game folder in a temp directory and a picture pack held in memory.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"

namespace nivar::graphics::testing {

class GraphicsTest : public ::testing::Test {
 public:
  // Window 16 x 12, planes 1..2 of that size, plane 3 (the last) 4 x 2, too small to hold the
  // window, one FlipPlane (4).
  static PlaneConfig SmallConfig();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Texts of the message boxes shown so far.
  std::vector<std::string> Reports();

  nivar::testing::TempDir dir_;
  std::map<std::string, std::vector<uint8_t>> pack_;

 private:
  platform::RecordedMessageBoxes boxes_;
  std::string previous_;
};

}  // namespace nivar::graphics::testing
