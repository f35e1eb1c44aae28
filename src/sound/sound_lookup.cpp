#include "sound/sound_lookup.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/encoding.h"
#include "platform/paths.h"
#include "core/report.h"
#include "sound/ogg_decoder.h"
#include "soundlib/wave_format.h"

namespace nivar::sound {
namespace {

// kUnreadable is left to the caller to report; kReported was reported where it happened.
enum class Read { kFound, kAbsent, kUnreadable, kReported };

Read ReadLooseFile(const std::string& gamePath, std::vector<uint8_t>* out) {
  std::ifstream in(platform::ResolvePath(gamePath), std::ios::binary | std::ios::ate);
  if (!in) return Read::kAbsent;
  std::streamoff size = in.tellg();
  // A failed tellg gives -1, which counts as unreadable rather than absent.
  if (size < 0) return Read::kUnreadable;
  out->resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out->data()), size);
  // A short read leaves the file unreadable.
  return in.gcount() == size ? Read::kFound : Read::kUnreadable;
}

Read ReadPackFile(const archive::PackArchive& pack, const std::string& entry,
                  std::vector<uint8_t>* out) {
  // A pack with no open data file counts as absent.
  if (pack.dataFile < 0) return Read::kAbsent;
  int32_t slot = archive::FindPackEntry(pack, entry);
  if (slot < 0) return Read::kAbsent;
  const uint32_t size = pack.table.slots[slot].size;
  // A damaged index may claim gigabytes; never allocate more than the data file holds.
  if (size > pack.dataSize) {
    ReportError("读取封包数据内的 " + platform::GbkToUtf8(entry) + " 时\n发生错误");
    return Read::kReported;
  }
  out->resize(size);
  int64_t n = archive::ReadPackEntry(pack, entry, out->data(), out->size(), &slot);
  if (n < 0) return Read::kReported;
  // Keeps only the bytes actually read.
  out->resize(static_cast<size_t>(n));
  return Read::kFound;
}

SoundImage Checked(bool ok) {
  return ok ? SoundImage::kLoaded : SoundImage::kDamaged;
}

SoundImage FromOgg(Read read, std::vector<uint8_t>* wave, const std::vector<uint8_t>& ogg) {
  // Failures already reported pass on as kReadError so the caller does not report them again.
  if (read == Read::kReported) return SoundImage::kReadError;
  return Checked(read == Read::kFound && DecodeOggToWave(wave, ogg.data(), ogg.size()) &&
                 IsPlayableWave(wave->data(), wave->size()));
}

}  // namespace

bool IsPlayableWave(const uint8_t* image, size_t size) {
  if (size < 12) return false;
  size_t declared = soundlib::RiffImageSize(image);
  soundlib::WaveInfo info;
  // Parsing covers the smaller of the bytes held and the declared RIFF size, so trailing bytes are
  // ignored; a declared size of 0 is rejected.
  return declared != 0 && soundlib::ParseWave(image, std::min(size, declared), &info);
}

SoundImage FindSoundImage(std::string_view name, const archive::PackArchive& pack,
                          std::vector<uint8_t>* wave, std::vector<uint8_t>* ogg) {
  const std::string wavName = std::string(name) + ".wav";
  const std::string oggName = std::string(name) + ".ogg";
  Read read = ReadLooseFile("Wave\\" + wavName, wave);
  if (read == Read::kAbsent) read = ReadPackFile(pack, wavName, wave);
  if (read == Read::kReported) return SoundImage::kReadError;
  // A .wav that exists but is unreadable or damaged does not fall back to the .ogg.
  if (read != Read::kAbsent) {
    return Checked(read == Read::kFound && IsPlayableWave(wave->data(), wave->size()));
  }
  read = ReadLooseFile("Wave\\" + oggName, ogg);
  if (read == Read::kAbsent) read = ReadPackFile(pack, oggName, ogg);
  if (read != Read::kAbsent) return FromOgg(read, wave, *ogg);
  return SoundImage::kMissing;
}

}  // namespace nivar::sound
