// Making short movies from nothing, with FFmpeg's encoders: a moving picture and a tone for the
// demo game, or frames of known colours and exact samples for the tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace nivar::tools {

enum class MoviePicture {
  kMoving,      // a colour wash with a bar sweeping across and a ball bouncing
  kFrameCodes,  // frame k one solid colour, FrameCodeColour(k), with a white corner marker
};

struct MovieRecipe {
  int width = 640;
  int height = 480;
  int fps = 30;
  double seconds = 3.0;
  MoviePicture picture = MoviePicture::kMoving;
  bool video = true;
  bool audio = true;
  double toneHz = 440.0;
  double toneAmplitude = 0.3;  // of full scale
  // Encoder names as FFmpeg knows them; "rawvideo" stores BGR pictures as they are drawn. The
  // container follows the file name's extension.
  std::string videoCodec = "mpeg4";
  std::string audioCodec = "aac";
  int64_t videoBitRate = 2000000;
};

// The lossless choice: pixels and samples come back exactly as made.
MovieRecipe LosslessRecipe(int width, int height, int fps, double seconds);

inline constexpr int kMarkerSize = 4;  // the white square at the top-left of kFrameCodes frames

struct BgrColour {
  uint8_t b, g, r;
};
// Distinct for frames 0 to 27; the red channel tells the frame: 16 + 8 * (k mod 28).
BgrColour FrameCodeColour(int frame);

// False with the reason when the movie cannot be written.
bool WriteMovie(const std::string& path, const MovieRecipe& recipe, std::string* error);

}  // namespace nivar::tools
