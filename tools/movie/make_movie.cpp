// nivar-make-movie: writes a short movie with a moving picture and a tone, for the demo game or
// for trying the engine's movie slots.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/movie/movie_writer.h"

namespace {

// Printed to stderr with a problem line on bad arguments, or to stdout for --help.
constexpr char kUsage[] =
    "usage: nivar-make-movie OUT_FILE [options]\n"
    "  The container follows OUT_FILE's extension (.mp4, .avi, .mkv, .mpg, ...).\n"
    "  --size WxH      picture size (default 640x480)\n"
    "  --seconds S     length (default 3)\n"
    "  --fps N         frames a second (default 30)\n"
    "  --tone HZ       the sound's pitch (default 440)\n"
    "  --silent        no sound\n"
    "  --frame-codes   each frame one solid colour with a white corner marker\n"
    "  --lossless      raw BGR pictures and PCM sound (exact, large)\n"
    "  --video-codec NAME, --audio-codec NAME\n"
    "                  FFmpeg encoders (default mpeg4 and aac)\n";

// "640x480" parses: w is 640, end stops at 'x', h is 480 and end lands on the terminator. "640x"
// fails because nothing follows, "640x480p" because of the trailing 'p', and "-5x3" because of the
// range check.
bool ParseSize(const std::string& text, int* width, int* height) {
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0' || w < 1 || h < 1 || w > 100000 || h > 100000) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// The whole text must parse: "2.5" and "1e1" pass, while "" and "3s" fail.
bool ParseNumber(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

// Returns exit code 2, the same one used for a missing argument.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "nivar-make-movie: %s\n\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // --help counts only as the first argument; with no arguments the usage goes to stderr and the
  // exit code is 2.
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string out = argv[1];
  nivar::tools::MovieRecipe recipe;
  bool lossless = false, frameCodes = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last falls through to the unknown-or-incomplete
    // branch.
    const bool hasValue = i + 1 < argc;
    double number = 0;
    if (arg == "--silent") {
      recipe.audio = false;
    } else if (arg == "--lossless") {
      lossless = true;
    } else if (arg == "--frame-codes") {
      frameCodes = true;
    } else if (arg == "--size" && hasValue) {
      if (!ParseSize(argv[++i], &recipe.width, &recipe.height))
        return Usage("--size wants WxH, for example 640x480");
    } else if (arg == "--video-codec" && hasValue) {
      recipe.videoCodec = argv[++i];
    } else if (arg == "--audio-codec" && hasValue) {
      recipe.audioCodec = argv[++i];
    } else if ((arg == "--seconds" || arg == "--fps" || arg == "--tone") && hasValue) {
      if (!ParseNumber(argv[++i], &number)) return Usage(arg + " wants a number");
      if (arg == "--seconds") recipe.seconds = number;
      // The value is truncated, so 29.97 becomes 29.
      if (arg == "--fps") recipe.fps = static_cast<int>(number);
      if (arg == "--tone") recipe.toneHz = number;
    } else {
      return Usage("unknown or incomplete option " + arg);
    }
  }
  // Only the codec names are taken; LosslessRecipe's frame-code picture is not copied, so the
  // picture changes only with --frame-codes.
  if (lossless) {
    const nivar::tools::MovieRecipe exact =
        nivar::tools::LosslessRecipe(recipe.width, recipe.height, recipe.fps, recipe.seconds);
    recipe.videoCodec = exact.videoCodec;
    recipe.audioCodec = exact.audioCodec;
  }
  if (frameCodes) recipe.picture = nivar::tools::MoviePicture::kFrameCodes;
  std::string error;
  // WriteMovie removes the output file when it fails.
  if (!nivar::tools::WriteMovie(out, recipe, &error)) {
    std::fprintf(stderr, "nivar-make-movie: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
