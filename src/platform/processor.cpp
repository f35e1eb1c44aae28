/*
 * Builds the fixed-layout processor record from a ProcessorSource, so tests can supply fixed
 * answers. FillProcessorRecord writes the memory sizes first and stops there when CPUID is
 * unavailable. It then reads leaf 0 for the vendor and highest leaves, and leaf 1 for the
 * signature and feature bits. Leaf 2 and extended leaf 0x80000001 are read only when the highest
 * leaves reach them. Last, it takes a clock measurement when the TSC bit is set. Integer fields go
 * through Put32, so their byte order does not depend on the host.
 */
#include "platform/processor.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define NIVAR_HAS_X86 1
#endif

namespace nivar::platform {
namespace {

namespace off = processor_offsets;

void Put32(ProcessorRecord& r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Returns bits low..high inclusive, shifted down: Bits(0x000306C3, 4, 7) gives 0xC.
uint32_t Bits(uint32_t v, int low, int high) {
  return (v >> low) & ((1u << (high - low + 1)) - 1u);
}

// Saturates the value: 16 GiB of memory is stored as 0xFFFFFFFF.
uint32_t Clamp32(uint64_t v) {
  return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu));
}

class RealProcessorSource final : public ProcessorSource {
 public:
  bool HasCpuid() override {
#ifdef NIVAR_HAS_X86
    return true;
#else
    return false;
#endif
  }

  CpuidRegs Cpuid(uint32_t leaf) override {
    CpuidRegs r{};
#ifdef NIVAR_HAS_X86
    // Subleaf 0 is passed for every leaf.
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
  }

  float MeasureClockMhz() override {
#ifdef NIVAR_HAS_X86
    // A busy wait, as the measurement must see the counter run at full speed.
    uint32_t start = TickMs();
    uint32_t before = static_cast<uint32_t>(__rdtsc());
    while (Elapsed(TickMs(), start) < 100) {
    }
    uint32_t after = static_cast<uint32_t>(__rdtsc());
    // Ticks over 100 ms divided by 100000 give ticks per microsecond, which is MHz: 300000000
    // ticks give 3000. Only the low 32 bits are kept, and the unsigned subtraction absorbs one
    // wrap of them.
    return static_cast<float>(after - before) / 100000.0f;
#else
    return 0.0f;
#endif
  }

  uint64_t TotalMemory() override {
    struct sysinfo info {};
    // totalram counts units of mem_unit bytes; the result is 0 when sysinfo fails.
    return sysinfo(&info) == 0 ? uint64_t{info.totalram} * info.mem_unit : 0;
  }

  uint64_t AvailableMemory() override {
    struct sysinfo info {};
    return sysinfo(&info) == 0 ? uint64_t{info.freeram} * info.mem_unit : 0;
  }
};

}  // namespace

ProcessorSource& RealProcessor() {
  static RealProcessorSource source;
  return source;
}

ProcessorRecord FillProcessorRecord(ProcessorSource& source) {
  ProcessorRecord r{};
  Put32(r, off::kTotalMemory, Clamp32(source.TotalMemory()));
  Put32(r, off::kAvailableMemory, Clamp32(source.AvailableMemory()));
  if (!source.HasCpuid()) return r;
  Put32(r, off::kHasCpuid, 1);

  CpuidRegs leaf0 = source.Cpuid(0);
  // Leaf 0 spells the vendor in EBX, EDX, ECX order; byte 12 stays zero from the record's zero
  // initialisation.
  std::memcpy(&r[off::kVendor], &leaf0.ebx, 4);
  std::memcpy(&r[off::kVendor + 4], &leaf0.edx, 4);
  std::memcpy(&r[off::kVendor + 8], &leaf0.ecx, 4);
  Put32(r, off::kMaxLeaf, leaf0.eax);
  uint32_t maxExtended = source.Cpuid(0x80000000u).eax;
  Put32(r, off::kMaxExtendedLeaf, maxExtended);

  uint32_t edx1 = 0;
  // When the highest leaf is 0, leaf 1 is never read, so edx1 stays 0 and no clock is measured.
  if (leaf0.eax > 0) {
    CpuidRegs leaf1 = source.Cpuid(1);
    edx1 = leaf1.edx;
    Put32(r, off::kType, Bits(leaf1.eax, 12, 13));
    Put32(r, off::kFamily, Bits(leaf1.eax, 8, 11));
    Put32(r, off::kExtendedFamily, Bits(leaf1.eax, 20, 27));
    Put32(r, off::kModel, Bits(leaf1.eax, 4, 7));
    Put32(r, off::kStepping, Bits(leaf1.eax, 0, 3));
    Put32(r, off::kBrandIndex, Bits(leaf1.ebx, 0, 7));
    Put32(r, off::kFpu, Bits(edx1, 0, 0));
    Put32(r, off::kTsc, Bits(edx1, 4, 4));
    Put32(r, off::kCmov, Bits(edx1, 15, 15));
    Put32(r, off::kMmx, Bits(edx1, 23, 23));
    Put32(r, off::kSse, Bits(edx1, 25, 25));
    Put32(r, off::kSse2, Bits(edx1, 26, 26));
    Put32(r, off::kSse3, Bits(leaf1.ecx, 0, 0));
    if (leaf0.eax >= 2) Put32(r, off::kLeaf2Ebx, Bits(source.Cpuid(2).ebx, 0, 7));
  }
  if (maxExtended >= 0x80000001u) {
    CpuidRegs ext = source.Cpuid(0x80000001u);
    Put32(r, off::kExtType, Bits(ext.eax, 12, 13));
    Put32(r, off::kExtFamily, Bits(ext.eax, 8, 11));
    Put32(r, off::kExtExtendedFamily, Bits(ext.eax, 20, 27));
    Put32(r, off::kExtModel, Bits(ext.eax, 4, 7));
    Put32(r, off::kExtStepping, Bits(ext.eax, 0, 3));
    Put32(r, off::kExtEbx, Bits(ext.ebx, 0, 11));
    Put32(r, off::k3DNow, Bits(ext.edx, 31, 31));
    Put32(r, off::k3DNowExt, Bits(ext.edx, 30, 30));
  }
  float mhz = Bits(edx1, 4, 4) ? source.MeasureClockMhz() : 0.0f;
  uint32_t mhzBits;
  // The float's bit pattern is stored, so a reader must take the four bytes as a float, not an
  // integer.
  std::memcpy(&mhzBits, &mhz, 4);
  Put32(r, off::kClockMhz, mhzBits);
  return r;
}

bool RecordHasSse(const ProcessorRecord& record) {
  // Put32 wrote 0 or 1 there, so the lowest byte holds the whole flag.
  return record[off::kSse] != 0;
}

}  // namespace nivar::platform
