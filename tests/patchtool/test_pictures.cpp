/*
 * Lists the pictures packed into the tool's end-to-end build, each filled by PatternBytes with its
 * own size and second argument, with names chosen to cover the cases the header describes.
 */
#include "test_pictures.h"

#include "game_fixture.h"

namespace nivar::patchtool::testing {

std::vector<PackSource> TestPictureSources() {
  return {
      {"bg01p.gr", PatternBytes(28863, 1)},
      {"sub\\title.gr", PatternBytes(5000, 2)},
      {"ui/SAVE.GR", PatternBytes(7000, 3)},
      {"notinidx.gr", PatternBytes(100, 4)},
      {"readme.txt", PatternBytes(50, 5)},
      {"", PatternBytes(10, 6)},
      {"empty.gr", {}},
      {"big.gr", PatternBytes(3'000'000, 7)},
      {"abcdefghijklmnopqrstu.gr", PatternBytes(333, 8)},
      {"art/cover.bmp", PatternBytes(4000, 9)},
  };
}

}  // namespace nivar::patchtool::testing
