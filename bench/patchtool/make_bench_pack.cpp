// Writes the benchmark's picture pack to argv[1]: pictures that compress about as well as
// compressed game pictures do (mostly noise with repeats), at the highest level.
#include <cstdio>
#include <fstream>

#include "bench_pictures.h"
#include "patchtool/pack_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  std::vector<nivar::patchtool::PackSource> sources;
  uint32_t state = 12345;
  for (const auto& picture : nivar::patchtool::bench::BenchPictures()) {
    std::vector<uint8_t> data(picture.size);
    for (size_t i = 0; i < data.size(); ++i) {
      if (i % 512 < 64) {
        state = state * 1103515245u + 12345u;
        data[i] = static_cast<uint8_t>(state >> 16);
      } else {
        data[i] = data[i - 64];
      }
    }
    sources.push_back({picture.name, std::move(data)});
  }
  std::vector<uint8_t> blob;
  std::string error = nivar::patchtool::WritePack(sources, 9, &blob);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  return out.flush() ? 0 : 1;
}
