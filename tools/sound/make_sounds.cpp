// Writes the demo game's sounds into a folder: looping music, a voice line and the story's
// voices, an effect, the silent "loop" that channel 8 plays, the two system sounds of the
// screens, and the music gallery's twenty tracks.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/sound/sound_writer.h"

namespace {

using nivar::tools::PcmClip;
using nivar::tools::ToneNote;

bool Save(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

bool SaveVorbis(const std::string& path, const PcmClip& clip) {
  std::string bytes;
  if (!nivar::tools::EncodeVorbis(clip, 0.3f, &bytes)) {
    std::fprintf(stderr, "cannot encode %s\n", path.c_str());
    return false;
  }
  return Save(path, bytes);
}

// Twenty-four seconds of a slow arpeggio over a held bass: longer than a fixed 3,000,000-byte
// buffer would take, so the demo also plays long music.
PcmClip Music() {
  const double c4 = 261.63, e4 = 329.63, g4 = 392.0, a4 = 440.0, f4 = 349.23, c5 = 523.25;
  std::vector<ToneNote> line;
  const double chords[4][4] = {
      {c4, e4, g4, c5}, {a4 / 2, c4, e4, a4}, {f4, a4, c5, a4}, {g4, 493.88, 587.33, g4}};
  for (int bar = 0; bar < 12; ++bar) {
    for (double note : chords[bar % 4]) line.push_back({note, 0.5});
  }
  PcmClip music = nivar::tools::Melody(line, 0.25, 2, 44100);
  const double bass[4] = {65.41, 55.0, 87.31, 98.0};
  for (int bar = 0; bar < 12; ++bar) {
    PcmClip low = nivar::tools::SineTone(bass[bar % 4], 2.0, 0.2, 2, 44100);
    nivar::tools::MixInto(&music, low, static_cast<size_t>(bar) * 2 * 44100);
  }
  return music;
}

// Eight seconds for the music gallery: the arpeggio's four chords moved up `semitones`, at one of
// three paces, so that every track sounds different.
PcmClip GalleryTrack(int semitones, int pace) {
  const double c4 = 261.63, e4 = 329.63, g4 = 392.0, a4 = 440.0, f4 = 349.23, c5 = 523.25;
  const double chords[4][4] = {
      {c4, e4, g4, c5}, {a4 / 2, c4, e4, a4}, {f4, a4, c5, a4}, {g4, 493.88, 587.33, g4}};
  const double shift = std::pow(2.0, semitones / 12.0);
  const double beat = 0.25 + 0.125 * pace;
  std::vector<ToneNote> line;
  for (double played = 0; played < 8.0;) {
    for (double note : chords[static_cast<int>(played / (4 * beat)) % 4]) {
      line.push_back({note * shift, beat});
      played += beat;
    }
  }
  return nivar::tools::Melody(line, 0.25, 2, 44100);
}

// The music gallery's table names its tracks with their folder, and a sound name is looked up in
// the pack as it is written, so the pack entries carry the folder too.
constexpr int kGalleryTracks[] = {1,  2,  3,  4,  5,  6,  21, 8,  9,  10,
                                  11, 19, 20, 12, 14, 15, 16, 17, 18, 22};

// A rising and falling "spoken" contour at 22050 Hz mono, as voice files usually are.
PcmClip Voice() {
  return nivar::tools::Melody({{220, 0.15},
                               {247, 0.12},
                               {0, 0.05},
                               {262, 0.2},
                               {294, 0.15},
                               {0, 0.05},
                               {247, 0.25},
                               {196, 0.3}},
                              0.5, 1, 22050);
}

// A spoken line of `syllables` syllables around `pitch`, at 22050 Hz mono: each syllable a short
// rise or fall, with a breath every third. Lines of different lengths give the mouths and the
// voice-paced text something to follow.
PcmClip Line(double pitch, int syllables, int seed) {
  std::vector<ToneNote> notes;
  for (int i = 0; i < syllables; ++i) {
    const double step = ((i * 7 + seed * 3) % 5 - 2) * 0.06;
    notes.push_back({pitch * (1.0 + step), 0.11});
    notes.push_back({pitch * (1.0 + step * 0.5), 0.07});
    if (i % 3 == 2) notes.push_back({0, 0.06});
  }
  return nivar::tools::Melody(notes, 0.5, 1, 22050);
}

// The story's voices, named so that the eighth byte tells the speaker: 'a' the first character,
// 'b' the second.
struct StoryVoice {
  const char* name;
  double pitch;
  int syllables;
};
constexpr StoryVoice kStoryVoices[] = {
    {"vo_s001a", 330, 8}, {"vo_s002b", 196, 10}, {"vo_s003a", 330, 12},
    {"vo_s004b", 196, 7}, {"vo_s005a", 330, 9},  {"vo_s006b", 196, 11},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = SaveVorbis(dir + "bgm01.ogg", Music());
  ok = SaveVorbis(dir + "voice01.ogg", Voice()) && ok;
  for (const StoryVoice& v : kStoryVoices) {
    ok = SaveVorbis(dir + v.name + ".ogg", Line(v.pitch, v.syllables, v.name[6] - '0')) && ok;
  }
  ok = Save(dir + "se01.wav", nivar::tools::EncodeWave(nivar::tools::Melody(
                                  {{880, 0.08}, {1320, 0.12}}, 0.4, 1, 44100))) &&
       ok;
  ok = Save(dir + "SYS_OV.wav",
            nivar::tools::EncodeWave(nivar::tools::SineTone(1200, 0.04, 0.3, 1, 22050), 8)) &&
       ok;
  ok = Save(dir + "SYS_OK.wav",
            nivar::tools::EncodeWave(
                nivar::tools::Melody({{660, 0.05}, {990, 0.08}}, 0.3, 1, 22050), 8)) &&
       ok;
  ok = Save(dir + "loop.wav",
            nivar::tools::EncodeWave(nivar::tools::SineTone(0, 1.0, 0, 2, 44100))) &&
       ok;
  for (int n : kGalleryTracks) {
    char name[32];
    std::snprintf(name, sizeof name, "Wave\\BGM%02d.ogg", n);
    ok = SaveVorbis(dir + name, GalleryTrack(n % 12, n % 3)) && ok;
  }
  return ok ? 0 : 1;
}
