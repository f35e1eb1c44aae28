// The benchmark's pictures: the size mix of a full replacement set, 85 pictures of about 138 MB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivar::patchtool::bench {

struct BenchPicture {
  std::string name;
  uint32_t size;
};

inline std::vector<BenchPicture> BenchPictures() {
  std::vector<BenchPicture> pictures;
  for (int i = 1; i <= 34; ++i) {
    if (i == 17) continue;
    pictures.push_back({"bg" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "p.gr", 28863});
  }
  const uint32_t screens[] = {1990719, 2654271, 3155391};
  for (int i = 0; i < 52; ++i)
    pictures.push_back({"ui" + std::to_string(i) + ".gr", screens[i % 3]});
  return pictures;
}

}  // namespace nivar::patchtool::bench
