// The global save and the slot saves on disk: what they keep, the order they are written in,
// replacement that survives a failure at any step, and damaged files refused without a change
// to the running game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "core/user_settings.h"
#include "platform/clock.h"
#include "save/cover_samples.h"
#include "save/game_block.h"
#include "save/global_block.h"
#include "save/save_files.h"
#include "save/save_format.h"
#include "save/save_io.h"
#include "save/save_state.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/script_env.h"
#include "script/script_state.h"
#include "script/story.h"
#include "script/story_state.h"
#include "support/temp_dir.h"

namespace nivar::save {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ReadFile;

// A processor without CPUID at 1800 MHz: a fresh block takes the slower frame rate.
class SlowProcessor final : public platform::ProcessorSource {
 public:
  bool HasCpuid() override { return false; }
  platform::CpuidRegs Cpuid(uint32_t) override { return {}; }
  float MeasureClockMhz() override { return 1800.0f; }
  uint64_t TotalMemory() override { return 1u << 30; }
  uint64_t AvailableMemory() override { return 1u << 29; }
};

// These are the write-side steps FaultyFiles can fail; kNone turns failure injection off.
enum class Step { kNone, kCreate, kWrite, kSync, kClose, kReplace, kSyncFolder };

// Gives each step a readable name for SCOPED_TRACE; the trailing return covers compilers that do
// not treat the switch as exhaustive.
const char* StepName(Step step) {
  switch (step) {
    case Step::kNone:
      return "none";
    case Step::kCreate:
      return "create";
    case Step::kWrite:
      return "write";
    case Step::kSync:
      return "sync";
    case Step::kClose:
      return "close";
    case Step::kReplace:
      return "replace";
    case Step::kSyncFolder:
      return "sync folder";
  }
  return "";
}

// The system's files, with every write-side operation logged and one step failing for paths
// that contain `failPath`. A failing write writes half its bytes first, as a full disk does.
class FaultyFiles final : public SaveFileSystem {
 public:
  Step failAt = Step::kNone;
  std::string failPath;
  std::vector<std::string> log;

  // Reads are never logged or failed; only the write side is under test.
  std::string ReadAll(const std::string& path, std::vector<uint8_t>* bytes,
                      bool* missing) override {
    return real_.ReadAll(path, bytes, missing);
  }

  // The name is logged before the failure check, so the log shows attempts as well as successes.
  // On success the real file is wrapped, so its write, sync and close can fail too.
  std::string Create(const std::string& path, std::unique_ptr<SaveFile>* file) override {
    log.push_back("create " + Name(path));
    if (Fails(Step::kCreate, path)) return "create failed";
    std::unique_ptr<SaveFile> inner;
    std::string error = real_.Create(path, &inner);
    if (error.empty()) *file = std::make_unique<File>(this, path, std::move(inner));
    return error;
  }

  // The check is against the destination, so failPath "Save2.sav" fails the rename of
  // Save2.sav.tmp onto Save2.sav.
  std::string Replace(const std::string& from, const std::string& to) override {
    log.push_back("replace " + Name(from) + " " + Name(to));
    if (Fails(Step::kReplace, to)) return "replace failed";
    return real_.Replace(from, to);
  }

  // This is not logged, so the ordering test sees only creates and replaces. The tests expect the
  // new file to be in place already when this step fails.
  std::string SyncFolderOf(const std::string& path) override {
    if (Fails(Step::kSyncFolder, path)) return "folder sync failed";
    return real_.SyncFolderOf(path);
  }

  std::string Remove(const std::string& path) override { return real_.Remove(path); }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  void MakeFolders(const std::string& path) override { real_.MakeFolders(path); }

 private:
  class File final : public SaveFile {
   public:
    // owner_ is borrowed; on each call the wrapper asks it whether this path's step should fail.
    File(FaultyFiles* owner, std::string path, std::unique_ptr<SaveFile> inner)
        : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}
    std::string Write(std::span<const uint8_t> bytes) override {
      if (owner_->Fails(Step::kWrite, path_)) {
        // Half the bytes reach the temp file before the error, so the test can check that a partly
        // written temp file never replaces the save and is not left behind.
        inner_->Write(bytes.first(bytes.size() / 2));
        return "write failed";
      }
      return inner_->Write(bytes);
    }
    std::string Sync() override {
      return owner_->Fails(Step::kSync, path_) ? "sync failed" : inner_->Sync();
    }
    std::string Close() override {
      // The real file is closed even when a close failure is injected, so the temp file is not
      // left open.
      const std::string error = inner_->Close();
      return owner_->Fails(Step::kClose, path_) ? "close failed" : error;
    }

   private:
    FaultyFiles* owner_;
    std::string path_;
    std::unique_ptr<SaveFile> inner_;
  };

  static std::string Name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
  }
  // This is a substring test on the full path: "Save2.sav" also matches Save2.sav.tmp, the file
  // actually created and written, and "GlobalSave.sav" likewise covers GlobalSave.sav.tmp.
  bool Fails(Step step, const std::string& path) const {
    return failAt == step && path.find(failPath) != std::string::npos;
  }

  SaveFileSystem& real_ = SystemSaveFiles();
};

// Saves written by earlier builds read back only while every member stays where it was: a
// change to a share's size moves the members after it, and this says so.
TEST(SaveLayout, MembersStayWhereEarlierSavesHaveThem) {
  // frozen is the byte offset that files written earlier rely on; offsetof gives the current one.
  struct Member {
    const char* name;
    size_t offset, frozen;
  };
  const Member members[] = {
      {"script", offsetof(GameStateBlock, script), 55316},
      {"layers", offsetof(GameStateBlock, layers), 981600},
      {"plane names", offsetof(GameStateBlock, planeNames), 1549796},
      {"window plane names", offsetof(GameStateBlock, wndPlaneNames), 1617892},
      {"fonts", offsetof(GameStateBlock, fonts), 1618152},
      {"message window", offsetof(GameStateBlock, message), 1642872},
      {"global integer registers", offsetof(GlobalBlock, globalInt), 1024},
      {"global text registers", offsetof(GlobalBlock, globalChar), 467624},
      {"name formats", offsetof(GlobalBlock, nameFormats), 498668},
  };
  // Each member is checked on its own, so a failure names the member that moved.
  for (const Member& m : members) EXPECT_EQ(m.offset, m.frozen) << m.name;
  // The end offsets also pin the size of each block's last member, which the start offsets alone
  // would not catch.
  EXPECT_EQ(game_offsets::kMessageEnd, 1643080u);
  EXPECT_EQ(global_offsets::kNameFormatsEnd, 705068u);
}

class SaveFilesTest : public ::testing::Test {
 protected:
  // The documents folder is pointed into the temporary tree, and the clock, file system and
  // processor are swapped for fakes before StartSaves and PrepareSaveFolders run. Saves therefore
  // land under SaveFolder(), and every write goes through files_.
  void SetUp() override {
    env_ = std::make_unique<testing::ScriptEnv>();
    setenv("XDG_DOCUMENTS_DIR", (env_->path() + "/docs").c_str(), 1);
    platform::SetClock(&clock_);
    clock_.SetLocalTime({2024, 2, 29, 13, 45, 30, 250});
    Settings() = UserSettings{};
    SetSaveFiles(&files_);
    Hooks().processor = &processor_;
    StartSaves();
    PrepareSaveFolders();
  }

  // Clears each global hook set in SetUp, so no later test reaches into this fixture's fakes after
  // they are destroyed.
  void TearDown() override {
    Hooks().processor = nullptr;
    SetSaveFiles(nullptr);
    platform::SetClock(nullptr);
    unsetenv("XDG_DOCUMENTS_DIR");
    env_.reset();
  }

  std::string SaveFolder() const { return env_->path() + "/docs/Orsa42/N.I.V.A.R System/Save/"; }

  // The live game with registers, a message line and a comment, taken as the save point.
  void PlayAGame(int32_t value, const std::string& line) {
    // The register is created only once, since a test may call PlayAGame several times;
    // RegisterType is negative for an unknown name.
    if (script::RegisterType("_score") < 0) {
      ASSERT_TRUE(script::CreateRegister("_score", script::kRegInt));
    }
    ASSERT_TRUE(script::InsertRegister("_score", value));
    script::StoryGameState& story = script::State().game.story;
    // Both fields are zeroed before the copy, because the copy writes no terminator and a shorter
    // line would otherwise keep the tail of an earlier one.
    std::memset(story.messageText, 0, sizeof story.messageText);
    std::memcpy(story.messageText, line.data(), line.size());
    std::memset(script::State().game.stateText, 0, sizeof script::State().game.stateText);
    std::memcpy(script::State().game.stateText, "chapter", 7);
    // The thumbnail is filled with the value's low byte, so a summary shows which game was saved:
    // 1234 & 0xFF is 0xD2.
    std::memset(SaveThumbnail(0), value & 0xFF, kThumbnailSize);
    TakeSavePoint();
  }

  // Both blocks of a slot file, read as the format says; nullopt-like false when it is not whole.
  bool DecodeSlot(const std::string& path, GameStateBlock* a, GameStateBlock* b) {
    const std::string file = ReadFile(path);
    // The caller's two blocks are viewed as raw byte spans for DecodeSaveFile; only status kOk
    // counts as success.
    const std::span<uint8_t> outs[] = {{reinterpret_cast<uint8_t*>(a), sizeof *a},
                                       {reinterpret_cast<uint8_t*>(b), sizeof *b}};
    return DecodeSaveFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, outs,
                          archive::Archive().indexKey) == SaveFileStatus::kOk;
  }

  bool DecodeGlobal(const std::string& path, GlobalBlock* out) {
    const std::string file = ReadFile(path);
    const std::span<uint8_t> outs[] = {{reinterpret_cast<uint8_t*>(out), sizeof *out}};
    return DecodeSaveFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, outs,
                          archive::Archive().indexKey) == SaveFileStatus::kOk;
  }

  int32_t SavedScore(const GameStateBlock& block) {
    // Looks the register up in the block's own local integer table, not the live one; -1 marks a
    // block without _score.
    const int slot = script::RegisterFind(block.script.localInt, "_score");
    return slot < 0 ? -1 : block.script.localInt.slots[slot].values[0];
  }

  std::unique_ptr<testing::ScriptEnv> env_;
  // The manual clock starts at 5000; SetLocalTime in SetUp sets the wall time that slot summaries
  // record.
  platform::ManualClock clock_{5000};
  FaultyFiles files_;
  SlowProcessor processor_;
};

TEST_F(SaveFilesTest, FreshInstallWritesTheDefaultsAtOnce) {
  // Set before opening, to show that a fresh global save replaces it with its default of 60.
  Settings().autoSpeed = 7;
  EXPECT_EQ(OpenGlobalSave(), 0);
  auto block = std::make_unique<GlobalBlock>();
  ASSERT_TRUE(DecodeGlobal(SaveFolder() + "GlobalSave.sav", block.get()));
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.get());
  auto at = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  };
  struct Expected {
    size_t offset;
    int32_t value;
  };
  for (const Expected& e :
       {Expected{0xC01BC, 1}, Expected{0xC01C0, 2}, Expected{0xC01C8, 2}, Expected{0xC01CC, 50},
        Expected{0xC01D0, 99}, Expected{0xC01E4, 60}, Expected{0xC01E8, 1}, Expected{0xC020C, 1},
        Expected{0xC0210, 1}, Expected{0xC0214, 90}, Expected{0xC0220, 90}, Expected{0xC0268, -1},
        Expected{0xC026C, 1}, Expected{0xC029C, 3}, Expected{0xC02A0, 0}})
    EXPECT_EQ(at(e.offset), e.value) << std::hex << e.offset;
  // A fresh block also pushes its values back into the live settings, overwriting the 7 set above.
  EXPECT_EQ(Settings().autoSpeed, 60);
  EXPECT_EQ(script::State().global.settings.mesSpeed, 50);
  EXPECT_EQ(env_->Reports(), std::vector<std::string>{});
  // The next start reads it back.
  EXPECT_EQ(OpenGlobalSave(), 1);
}

// "VoiceSelect" gives the number of voice characters; a fresh block switches on that many and
// two more, within the table the settings hold.
// The game's sample pictures reach a cover folder made on this start, and only pictures; a
// folder the player already has is left as it is, files and all.
TEST_F(SaveFilesTest, AFreshCoverFolderReceivesTheGamesSamples) {
  namespace fs = std::filesystem;
  // samples is the game's own folder; cover is the player's folder under the documents directory.
  const std::string samples = env_->path() + "/CoverData/";
  const std::string cover = env_->path() + "/docs/Orsa42/N.I.V.A.R System/CoverData/";
  // A directory named like a picture must not be copied, nor may the .txt file; the upper-case
  // .JPG and the non-ASCII name must be.
  fs::create_directories(samples + "album.png");
  testing::WriteFile(samples + "海边.png", "png bytes");
  testing::WriteFile(samples + "B.JPG", "jpeg bytes");
  testing::WriteFile(samples + "notes.txt", "not a picture");
  // Removing the cover folder makes PrepareSaveFolders treat it as created on this start.
  fs::remove_all(cover);

  PrepareSaveFolders();
  EXPECT_EQ(ReadFile(cover + "海边.png"), "png bytes");
  EXPECT_EQ(ReadFile(cover + "B.JPG"), "jpeg bytes");
  EXPECT_FALSE(fs::exists(cover + "notes.txt"));
  EXPECT_FALSE(fs::exists(cover + "album.png"));

  // The folder now exists, so a second PrepareSaveFolders copies nothing, even though a sample is
  // missing.
  fs::remove(cover + "B.JPG");
  testing::WriteFile(cover + "海边.png", "the player's own");
  PrepareSaveFolders();
  EXPECT_FALSE(fs::exists(cover + "B.JPG")) << "samples came back into the player's folder";
  // Called directly, CopyCoverSamples copies only what is absent; here it returns 1, restoring
  // B.JPG and keeping the player's changed picture.
  EXPECT_EQ(CopyCoverSamples(samples, cover), 1);
  EXPECT_EQ(ReadFile(cover + "海边.png"), "the player's own");
  EXPECT_EQ(ReadFile(cover + "B.JPG"), "jpeg bytes");
}

TEST_F(SaveFilesTest, FreshVoiceTableFollowsTheIni) {
  struct Case {
    const char* value;
    int32_t count;
    bool reported;
  };
  // Out-of-range values are clamped: 100 becomes 64 with one report, and -5 becomes 0 without one.
  for (const Case& c :
       {Case{"3", 3, false}, Case{"0", 0, false}, Case{"100", 64, true}, Case{"-5", 0, false}}) {
    SCOPED_TRACE(c.value);
    testing::WriteFile(env_->path() + "/NIVAR.INI",
                       std::string("[SystemState]\r\nVoiceSelect=") + c.value + "\r\n");
    // Removing the global save each round makes OpenGlobalSave build a fresh block, which is when
    // VoiceSelect is read.
    std::filesystem::remove(SaveFolder() + "GlobalSave.sav");
    env_->ClearReports();
    EXPECT_EQ(OpenGlobalSave(), 0);
    EXPECT_EQ(env_->Reports().size(), c.reported ? 1u : 0u);
    auto block = std::make_unique<GlobalBlock>();
    ASSERT_TRUE(DecodeGlobal(SaveFolder() + "GlobalSave.sav", block.get()));
    EXPECT_EQ(block->voiceCount, c.count);
    // Switches below count + 2 are on; for "3" that is indices 0 to 4.
    for (int i = 0; i < kGlobalVoiceSwitches; ++i)
      EXPECT_EQ(block->voiceSwitches[i], i < c.count + 2 ? 1 : 0) << i;
    EXPECT_EQ(Settings().voiceCount, c.count);
  }
}

TEST_F(SaveFilesTest, GlobalSaveRoundTrip) {
  OpenGlobalSave();
  ASSERT_TRUE(script::CreateRegister("@cleared", script::kRegInt));
  ASSERT_TRUE(script::InsertRegister("@cleared", 3));
  // Read flags, option numbers, registers and user settings are all kept in the global save, so
  // clearing them and reading back proves each one is written.
  script::State().global.story.readFlags[4321] = 1;
  script::State().global.settings.optionNum[9] = 17;
  Settings().voiceVolume = 41;
  Settings().skipWait = 12;
  ASSERT_EQ(WriteGlobalSave(), 1);

  // Both the script's global state and the settings are reset, so every checked value can only
  // come from the file.
  script::State().global = script::ScriptGlobalState{};
  Settings() = UserSettings{};
  ASSERT_EQ(ReadGlobalSave(), 1);
  EXPECT_EQ(script::IntRead("@cleared"), 3);
  EXPECT_EQ(script::State().global.story.readFlags[4321], 1);
  EXPECT_EQ(script::State().global.settings.optionNum[9], 17);
  EXPECT_EQ(Settings().voiceVolume, 41);
  EXPECT_EQ(Settings().skipWait, 12);
}

TEST_F(SaveFilesTest, SlotSaveRoundTripAndSummary) {
  OpenGlobalSave();
  PlayAGame(1234, "an earlier line");
  // The second save point replaces the first, and the slot stores it as block A.
  script::State().game.threads[0].statementStart = 77;
  TakeSavePoint();
  // The next line came up after its save point: the caption is the line on screen.
  std::strcpy(script::State().game.story.messageText, "a line");
  // Block B is the choice save, captured after the save point and then changed, so A and B differ
  // in their threads' statementStart.
  CaptureGameState(&ChoiceSaveBuffer());
  ChoiceSaveBuffer().script.threads[0].statementStart = 55;
  ASSERT_EQ(WriteSlotSave(3), 1);

  auto a = std::make_unique<GameStateBlock>();
  auto b = std::make_unique<GameStateBlock>();
  ASSERT_EQ(ReadSlotSave(3, a.get(), b.get()), 1);
  EXPECT_EQ(std::memcmp(a.get(), &SavePointBuffer(), sizeof *a), 0);
  EXPECT_EQ(std::memcmp(b.get(), &ChoiceSaveBuffer(), sizeof *b), 0);
  EXPECT_EQ(SavedScore(*a), 1234);
  EXPECT_EQ(b->script.threads[0].statementStart, 55);

  SlotSummary summary;
  ASSERT_TRUE(ReadSlotSummary(3, &summary));
  EXPECT_EQ(summary.time.year, 2024);
  EXPECT_EQ(summary.time.month, 2);
  EXPECT_EQ(summary.time.day, 29);
  EXPECT_EQ(summary.time.dayOfWeek, 4);  // a Thursday
  EXPECT_EQ(summary.time.minute, 45);
  EXPECT_EQ(summary.textLine, "a line");
  EXPECT_EQ(summary.comment, "chapter");
  // This is the thumbnail PlayAGame filled with 1234's low byte.
  EXPECT_EQ(summary.thumbnail, Bytes(kThumbnailSize, 1234 & 0xFF));
  EXPECT_FALSE(ReadSlotSummary(4, &summary));
  EXPECT_EQ(env_->Reports(), std::vector<std::string>{});
}

TEST_F(SaveFilesTest, SavingToASlotRewritesTheGlobalSaveFirst) {
  OpenGlobalSave();
  Settings().autoSpeed = 33;
  PlayAGame(1, "x");
  // Clearing the log leaves only this save's file operations to compare.
  files_.log.clear();
  ASSERT_EQ(WriteSlotSave(0), 1);
  // The global save is written and renamed into place before the slot file, each through its own
  // .tmp file.
  EXPECT_EQ(files_.log,
            (std::vector<std::string>{"create GlobalSave.sav.tmp",
                                      "replace GlobalSave.sav.tmp GlobalSave.sav",
                                      "create Save0.sav.tmp", "replace Save0.sav.tmp Save0.sav"}));
  auto block = std::make_unique<GlobalBlock>();
  ASSERT_TRUE(DecodeGlobal(SaveFolder() + "GlobalSave.sav", block.get()));
  EXPECT_EQ(block->autoSpeed, 33);
}

TEST_F(SaveFilesTest, LoadingASlotMakesItLiveAndKeepsTheChoiceSave) {
  OpenGlobalSave();
  PlayAGame(5, "five");
  // The choice save is captured and marked with 21, so the load can be shown to restore it from
  // the file.
  CaptureGameState(&ChoiceSaveBuffer());
  ChoiceSaveBuffer().script.threads[0].statementStart = 21;
  ASSERT_EQ(WriteSlotSave(1), 1);
  PlayAGame(6, "six");
  // The live game and the choice save are both moved away from the slot's values before loading.
  ChoiceSaveBuffer().script.threads[0].statementStart = 0;

  ASSERT_EQ(LoadSlotSave(1), 1);
  EXPECT_EQ(script::IntRead("_score"), 5);
  EXPECT_EQ(script::FieldText(script::State().game.story.messageText), "five");
  EXPECT_EQ(SavedScore(SavePointBuffer()), 5);
  EXPECT_EQ(ChoiceSaveBuffer().script.threads[0].statementStart, 21);
  EXPECT_EQ(FixedThumbnail(), false);
}

// Each step of writing a file fails once, for the slot and for the global save: the previous
// file reads back whole (the new one, when only the folder's sync failed), the failure is
// reported and no temp file is left.
TEST_F(SaveFilesTest, AFailureAtAnyStepLeavesAWholeSave) {
  OpenGlobalSave();
  // Because the global save is written first, a global failure still lets the slot through with
  // the new game.
  for (const char* target : {"Save2.sav", "GlobalSave.sav"}) {
    for (Step step : {Step::kCreate, Step::kWrite, Step::kSync, Step::kClose, Step::kReplace,
                      Step::kSyncFolder}) {
      SCOPED_TRACE(std::string(target) + " " + StepName(step));
      // Each round first writes a good baseline with score 10 and autoSpeed 10, then tries score
      // 20 and autoSpeed 20 with one step failing.
      files_.failAt = Step::kNone;
      Settings().autoSpeed = 10;
      PlayAGame(10, "old");
      ASSERT_EQ(WriteSlotSave(2), 1);
      env_->ClearReports();

      files_.failAt = step;
      files_.failPath = target;
      Settings().autoSpeed = 20;
      PlayAGame(20, "new");
      const int written = WriteSlotSave(2);
      files_.failAt = Step::kNone;
      const bool slotFailed = std::string(target) == "Save2.sav";
      EXPECT_EQ(written, slotFailed ? 0 : 1);
      ASSERT_EQ(env_->Reports().size(), 1u) << ::testing::PrintToString(env_->Reports());
      // A slot failure and a global failure are reported with different opening text.
      EXPECT_EQ(env_->Reports()[0].rfind(slotFailed ? "无法创建存档文件" : "无法打开存档文件", 0),
                0u)
          << env_->Reports()[0];

      // A failed folder sync comes after the rename, so the new file is already in place even
      // though a failure is reported.
      const bool replaced = step == Step::kSyncFolder;
      auto a = std::make_unique<GameStateBlock>();
      auto b = std::make_unique<GameStateBlock>();
      ASSERT_TRUE(DecodeSlot(SaveFolder() + "Save2.sav", a.get(), b.get()));
      // For example, a failed slot create keeps score 10, a failed slot folder sync shows 20, and
      // any global failure leaves the slot at 20.
      EXPECT_EQ(SavedScore(*a), slotFailed && !replaced ? 10 : 20);
      auto global = std::make_unique<GlobalBlock>();
      ASSERT_TRUE(DecodeGlobal(SaveFolder() + "GlobalSave.sav", global.get()));
      // The global save keeps autoSpeed 10 only when one of its own steps before the folder sync
      // failed; a slot failure finds it already rewritten at 20.
      EXPECT_EQ(global->autoSpeed, !slotFailed && !replaced ? 10 : 20);
      // No step, failing or not, may leave its .tmp file behind.
      EXPECT_FALSE(testing::FileExists(SaveFolder() + target + ".tmp"));
    }
  }
}

class DamagedSaveTest : public SaveFilesTest {
 protected:
  // A good slot file, the running game moved on from it, and its choice save.
  void SetUp() override {
    SaveFilesTest::SetUp();
    OpenGlobalSave();
    PlayAGame(7, "saved");
    ASSERT_EQ(WriteSlotSave(5), 1);
    // The bytes of a whole file, from which every damaged variant is cut or patched.
    good_ = ReadFile(SaveFolder() + "Save5.sav");
    PlayAGame(8, "running");
    CaptureGameState(&ChoiceSaveBuffer());
    env_->ClearReports();
  }

  uint32_t LengthA() const {
    uint32_t a;
    // Block A's length is a 32-bit field at byte 128 and block B's is at 132; the blocks follow
    // from 136.
    std::memcpy(&a, good_.data() + 128, 4);
    return a;
  }

  // Returns the good file with length field 0 (A) or 1 (B) replaced.
  std::string WithLength(size_t field, uint32_t value) const {
    std::string file = good_;
    std::memcpy(file.data() + 128 + 4 * field, &value, 4);
    return file;
  }

  // A file of our own making around blocks of any size.
  static std::string Encoded(const Bytes& a, const Bytes& b) {
    const std::span<const uint8_t> blocks[] = {a, b};
    // Unlike the slot writer, this encodes blocks of any size, so it can make well-formed files
    // whose blocks are the wrong size.
    const Bytes file = EncodeSaveFile(blocks, 9, archive::Archive().indexKey);
    return {file.begin(), file.end()};
  }

  std::string good_;
};

TEST_F(DamagedSaveTest, DamagedSlotSavesAreRefusedAndChangeNothing) {
  struct Case {
    std::string name;
    std::string file;
  };
  const uint32_t a = LengthA();
  const size_t end = good_.size();
  std::vector<Case> cases;
  // Cut at every boundary of the file's parts, and inside each compressed block.
  for (size_t cut : {size_t{0}, size_t{128}, size_t{132}, size_t{136}, size_t{136} + a / 2,
                     size_t{136} + a, (136 + a + end) / 2, end - 1})
    cases.push_back({"cut at " + std::to_string(cut), good_.substr(0, cut)});
  // A length equal to the whole file cannot fit after the 136-byte head.
  cases.push_back({"length A beyond the file", WithLength(0, static_cast<uint32_t>(end))});
  cases.push_back({"length B beyond the file", WithLength(1, 0xFFFFFFFFu)});
  cases.push_back({"lengths swapped", [&] {
                     // Field 0 gets a value close to B's share and field 1 gets A's length. Their
                     // sum, end - 137, still fits the file, so only the mismatched block contents
                     // can reveal the swap.
                     std::string f = WithLength(0, static_cast<uint32_t>(end - 137 - a));
                     std::memcpy(f.data() + 132, &a, 4);
                     return f;
                   }()});
  cases.push_back({"blocks too small", Encoded(Bytes(100, 1), Bytes(100, 2))});
  cases.push_back(
      {"block A too large", Encoded(Bytes(kGameBlockSize + 1, 0), Bytes(kGameBlockSize, 0))});
  cases.push_back({"a foreign file", std::string(good_.size(), 'x')});
  cases.push_back({"a block whose texts have no end", [] {
                     auto block = std::make_unique<GameStateBlock>();
                     // Every byte of the thread's file name is set, so that text field has no
                     // terminator.
                     std::memset(block->script.threads[3].fileName, 'x',
                                 sizeof block->script.threads[3].fileName);
                     const auto* p = reinterpret_cast<const uint8_t*>(block.get());
                     return Encoded(Bytes(p, p + kGameBlockSize), Bytes(kGameBlockSize, 0));
                   }()});
  cases.push_back({"a negative thread position", [] {
                     auto block = std::make_unique<GameStateBlock>();
                     // A full-size block B whose thread has pc -5 must be refused as well.
                     block->script.threads[0].pc = -5;
                     const auto* p = reinterpret_cast<const uint8_t*>(block.get());
                     return Encoded(Bytes(kGameBlockSize, 0), Bytes(p, p + kGameBlockSize));
                   }()});

  // Copies of the live game, the choice save and the save point, taken before any load and
  // compared after each refused load.
  auto live = std::make_unique<script::ScriptGameState>(script::State().game);
  auto choice = std::make_unique<GameStateBlock>(ChoiceSaveBuffer());
  auto savePoint = std::make_unique<GameStateBlock>(SavePointBuffer());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(SaveFolder() + "Save5.sav", c.file);
    env_->ClearReports();
    // A refused load returns 0 with exactly one damaged-file report naming the path.
    EXPECT_EQ(LoadSlotSave(5), 0);
    ASSERT_EQ(env_->Reports().size(), 1u);
    EXPECT_EQ(env_->Reports()[0].rfind("存档文件已损坏: " + SaveFolder() + "Save5.sav", 0), 0u)
        << env_->Reports()[0];
    EXPECT_EQ(std::memcmp(live.get(), &script::State().game, sizeof *live), 0);
    EXPECT_EQ(std::memcmp(choice.get(), &ChoiceSaveBuffer(), sizeof *choice), 0);
    EXPECT_EQ(std::memcmp(savePoint.get(), &SavePointBuffer(), sizeof *savePoint), 0);

    auto outA = std::make_unique<GameStateBlock>();
    auto outB = std::make_unique<GameStateBlock>();
    // outA is filled with 0x5A; its last byte staying 0x5A shows the refused read did not fill the
    // block to its end.
    std::memset(static_cast<void*>(outA.get()), 0x5A, sizeof *outA);
    EXPECT_EQ(ReadSlotSave(5, outA.get(), outB.get()), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(outA.get())[kGameBlockSize - 1], 0x5A);
    SlotSummary summary;
    EXPECT_FALSE(ReadSlotSummary(5, &summary));
  }
  // A missing slot is no error.
  std::filesystem::remove(SaveFolder() + "Save5.sav");
  env_->ClearReports();
  // A missing file still returns 0 but raises no report.
  EXPECT_EQ(LoadSlotSave(5), 0);
  EXPECT_EQ(env_->Reports(), std::vector<std::string>{});
}

TEST_F(DamagedSaveTest, ADamagedGlobalSaveIsKeptAsideAndFreshDefaultsWritten) {
  const std::string path = SaveFolder() + "GlobalSave.sav";
  // The first 300 bytes of a good global save make a cut-short file.
  const std::string damaged = ReadFile(path).substr(0, 300);
  testing::WriteFile(path, damaged);
  Settings().autoSpeed = 3;
  EXPECT_EQ(OpenGlobalSave(), 0);
  ASSERT_EQ(env_->Reports().size(), 1u);
  EXPECT_EQ(env_->Reports()[0].rfind("存档文件已损坏: " + path, 0), 0u);
  // The damaged bytes are kept under .bad before fresh defaults replace the file.
  EXPECT_EQ(ReadFile(path + ".bad"), damaged);
  EXPECT_EQ(Settings().autoSpeed, 60);
  auto block = std::make_unique<GlobalBlock>();
  EXPECT_TRUE(DecodeGlobal(path, block.get()));
}

TEST_F(SaveFilesTest, DeletingSlots) {
  OpenGlobalSave();
  PlayAGame(1, "x");
  // Slots 0, 1 and 79 are accepted, while 80 and -1 are refused at the end.
  for (int n : {0, 1, 79}) ASSERT_EQ(WriteSlotSave(n), 1);
  EXPECT_EQ(DeleteSlotSave(1), 1);
  EXPECT_FALSE(testing::FileExists(SaveFolder() + "Save1.sav"));
  EXPECT_TRUE(testing::FileExists(SaveFolder() + "Save0.sav"));
  EXPECT_EQ(DeleteSlotSave(1), 0);
  EXPECT_EQ(env_->Reports().back(), "无法删除存档数据。");
  DeleteAllSlotSaves();
  EXPECT_FALSE(testing::FileExists(SaveFolder() + "Save0.sav"));
  EXPECT_FALSE(testing::FileExists(SaveFolder() + "Save79.sav"));
  EXPECT_TRUE(testing::FileExists(SaveFolder() + "GlobalSave.sav"));
  EXPECT_EQ(WriteSlotSave(80), 0);
  EXPECT_EQ(WriteSlotSave(-1), 0);
}

}  // namespace
}  // namespace nivar::save
