// The processor record: what the processor and memory are, as the global save keeps it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nivar::platform {

inline constexpr size_t kProcessorRecordSize = 188;
// Little-endian fields at fixed offsets; written byte by byte, never through a padded struct.
using ProcessorRecord = std::array<uint8_t, kProcessorRecordSize>;

namespace processor_offsets {
inline constexpr size_t kVendor = 0, kName = 13, kMaxLeaf = 64, kMaxExtendedLeaf = 68;
inline constexpr size_t kType = 72, kFamily = 76, kExtendedFamily = 80, kModel = 84;
inline constexpr size_t kStepping = 92, kBrandIndex = 96;
inline constexpr size_t kExtType = 100, kExtFamily = 104, kExtExtendedFamily = 108;
inline constexpr size_t kExtModel = 112, kExtStepping = 120, kExtEbx = 124;
inline constexpr size_t kHasCpuid = 128, kFpu = 132, kTsc = 136, kCmov = 144, kMmx = 148;
inline constexpr size_t k3DNow = 152, k3DNowExt = 156, kSse = 160, kSse2 = 164, kSse3 = 168;
inline constexpr size_t kLeaf2Ebx = 172, kClockMhz = 176, kTotalMemory = 180;
inline constexpr size_t kAvailableMemory = 184;
}  // namespace processor_offsets

struct CpuidRegs {
  uint32_t eax, ebx, ecx, edx;
};

// Where the record's facts come from; the real one asks the processor, tests give fixed answers.
class ProcessorSource {
 public:
  virtual ~ProcessorSource() = default;
  virtual bool HasCpuid() = 0;
  virtual CpuidRegs Cpuid(uint32_t leaf) = 0;
  // Clock in MHz from the time-stamp counter over at least 100 ms.
  virtual float MeasureClockMhz() = 0;
  virtual uint64_t TotalMemory() = 0;
  virtual uint64_t AvailableMemory() = 0;
};

ProcessorSource& RealProcessor();

// Fills the record; without the CPUID instruction only the memory fields are set.
ProcessorRecord FillProcessorRecord(ProcessorSource& source);

// The SSE flag of a filled record.
bool RecordHasSse(const ProcessorRecord& record);

}  // namespace nivar::platform
