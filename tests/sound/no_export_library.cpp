// A library that loads but does not offer the sound-output export.
extern "C" __attribute__((visibility("default"))) int SoundOutputVersion() {
  return 1;
}
