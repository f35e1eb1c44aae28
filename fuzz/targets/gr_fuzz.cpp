// ".gr" pictures: unscrambled and unpacked by the decoder into a bounded buffer, then loaded
// into planes as the engine loads pictures, as a loose file of the CG folder and as an entry of
// the picture pack.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/gr_format.h"
#include "support/game_folder.h"
#include "support/picture_loads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nivar;
  fuzz::GameFolder& folder = fuzz::Folder();
  const testing::ScopedChdir inside = folder.Enter();

  // A small output buffer, so that running past it is seen.
  std::vector<uint8_t> in(data, data + size);
  std::vector<uint8_t> out(size * 4 + 16);
  const int64_t n = graphics::DecodeGrBytes(in.data(), in.size(), out.data(), out.size(),
                                            graphics::DefaultGrKeys());
  if (n < -1 || n > int64_t(out.size()) || (size == 0 && n != -1)) __builtin_trap();
  fuzz::LoadPictureBothWays(folder, data, size, ".gr");
  return 0;
}
