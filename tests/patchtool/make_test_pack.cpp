// Writes the picture pack of the end-to-end build of the tool to the file named by argv[1].
#include <cstdio>

#include "game_fixture.h"
#include "test_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  std::vector<uint8_t> blob;
  std::string error =
      nivar::patchtool::WritePack(nivar::patchtool::testing::TestPictureSources(), 9, &blob);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  nivar::patchtool::testing::WriteBytes(argv[1], blob);
  return 0;
}
