/*
 * Tests how FillProcessorRecord builds a fixed-layout byte record from a ProcessorSource. A fake
 * source serves canned CPUID leaves from a map, logs every leaf it is asked for, and gives fixed
 * clock and memory figures. The tests can then check that each field lands at its
 * processor_offsets position, that only reported leaves are read, and what stays zero without
 * CPUID.
 */
#include "platform/processor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace nivar::platform {
namespace {

namespace off = processor_offsets;

class FakeProcessor : public ProcessorSource {
 public:
  bool hasCpuid = true;
  std::map<uint32_t, CpuidRegs> leaves;
  std::vector<uint32_t> asked;
  bool HasCpuid() override { return hasCpuid; }
  CpuidRegs Cpuid(uint32_t leaf) override {
    asked.push_back(leaf);
    // A leaf missing from the map answers all-zero registers; checking count first keeps
    // operator[] from inserting an entry.
    return leaves.count(leaf) ? leaves[leaf] : CpuidRegs{};
  }
  float MeasureClockMhz() override { return 1234.5f; }
  uint64_t TotalMemory() override { return 0x1'2345'6789ull; }  // more than 32 bits
  uint64_t AvailableMemory() override { return 0x8000'0000ull; }
};

// memcpy reads four bytes at any byte offset without needing the record's storage to be aligned,
// and yields the value in host byte order.
uint32_t Get32(const ProcessorRecord& r, size_t at) {
  uint32_t v;
  std::memcpy(&v, &r[at], 4);
  return v;
}

TEST(ProcessorRecord, FieldsComeFromTheirLeavesAndBits) {
  FakeProcessor cpu;
  // The vendor text is EBX, EDX, ECX: here "abcd", "efgh", "ijkl".
  cpu.leaves[0] = {2, 0x64636261, 0x6C6B6A69, 0x68676665};
  // The highest extended leaf is reported as 0x80000001, so the extended leaf set below is read
  // too.
  cpu.leaves[0x80000000u] = {0x80000001u, 0, 0, 0};
  // type 2, family 6, ext family 0x12, model 0xA, stepping 3
  cpu.leaves[1] = {(0x12u << 20) | (2u << 12) | (6u << 8) | (0xAu << 4) | 3u, 0x1234u, 1u,
                   (1u << 0) | (1u << 4) | (1u << 15) | (1u << 23) | (1u << 25)};
  cpu.leaves[2] = {0, 0xABCDu, 0, 0};
  cpu.leaves[0x80000001u] = {(1u << 12) | (7u << 8) | (5u << 4) | 9u, 0xFFFFu, 0, 1u << 31};
  ProcessorRecord r = FillProcessorRecord(cpu);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[0])), "abcdefghijkl");
  struct Field {
    size_t at;
    uint32_t value;
  } fields[] = {{off::kMaxLeaf, 2},
                {off::kMaxExtendedLeaf, 0x80000001u},
                {off::kType, 2},
                {off::kFamily, 6},
                {off::kExtendedFamily, 0x12},
                {off::kModel, 0xA},
                {off::kStepping, 3},
                {off::kBrandIndex, 0x34},
                {off::kExtType, 1},
                {off::kExtFamily, 7},
                {off::kExtModel, 5},
                {off::kExtStepping, 9},
                {off::kExtEbx, 0xFFF},
                {off::kHasCpuid, 1},
                {off::kFpu, 1},
                {off::kTsc, 1},
                {off::kCmov, 1},
                {off::kMmx, 1},
                {off::k3DNow, 1},
                {off::k3DNowExt, 0},
                {off::kSse, 1},
                {off::kSse2, 0},
                {off::kSse3, 1},
                {off::kLeaf2Ebx, 0xCD},
                {off::kTotalMemory, 0xFFFFFFFFu},
                {off::kAvailableMemory, 0x80000000u},
                {88, 0},
                {116, 0}};
  // Expected zeros are checked as well: total memory reads 0xFFFFFFFF because the source's
  // 0x1'2345'6789 does not fit in 32 bits, and offsets 88 and 116 stay zero.
  for (const Field& f : fields) EXPECT_EQ(Get32(r, f.at), f.value) << "offset " << f.at;
  float mhz;
  std::memcpy(&mhz, &r[off::kClockMhz], 4);
  EXPECT_FLOAT_EQ(mhz, 1234.5f);
  EXPECT_TRUE(RecordHasSse(r));
}

TEST(ProcessorRecord, LeavesAreAskedOnlyWhenReported) {
  FakeProcessor cpu;
  cpu.leaves[0] = {0, 0, 0, 0};
  // Neither maximum reports a leaf beyond itself, so no feature leaf may be queried.
  cpu.leaves[0x80000000u] = {0x80000000u, 0, 0, 0};
  ProcessorRecord r = FillProcessorRecord(cpu);
  for (uint32_t leaf : cpu.asked) {
    EXPECT_TRUE(leaf == 0 || leaf == 0x80000000u) << std::hex << leaf;
  }
  EXPECT_FALSE(RecordHasSse(r));
  EXPECT_EQ(Get32(r, off::kClockMhz), 0u);  // no TSC, no clock
}

TEST(ProcessorRecord, WithoutCpuidOnlyMemoryIsFilled) {
  FakeProcessor cpu;
  cpu.hasCpuid = false;
  ProcessorRecord r = FillProcessorRecord(cpu);
  EXPECT_TRUE(cpu.asked.empty());
  // Every byte before the memory fields stays zero, yet available memory is still taken from the
  // source.
  for (size_t i = 0; i < off::kTotalMemory; ++i) ASSERT_EQ(r[i], 0) << i;
  EXPECT_EQ(Get32(r, off::kAvailableMemory), 0x80000000u);
}

}  // namespace
}  // namespace nivar::platform
