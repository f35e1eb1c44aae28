/*
 * Tests the script compiler and the nivar-script tool. Compile errors carry the source name and
 * line, UTF-8 or GBK sources become a GBK body with CR LF ends and a label table in the header,
 * and scrambled bodies unscramble to the plain one. Further tests cover compiled files running in
 * the engine and the tool's exit codes. The last test compiles the demo scripts and runs them
 * through the full threaded script system, polling the shared game state until the demo records
 * one history entry.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "archive/msvc_rand.h"
#include "archive/script_codec.h"
#include "platform/encoding.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/script_file.h"
#include "script/script_system.h"
#include "script/threads.h"
#include "script_compiler.h"
#include "script_env.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivar::scripttool {
namespace {

// Uses a fixed source name so every error starts with "demo.txt:"; scramble selects the packed
// body form.
bool Compile(const std::string& source, CompiledScript* out, std::string* error,
             bool scramble = false) {
  CompileOptions options;
  options.sourceName = "demo.txt";
  options.scramble = scramble;
  return CompileScript(source, options, out, error);
}

TEST(ScriptCompilerTest, ErrorsNameTheLine) {
  std::string manyLabels;
  for (int i = 0; i <= 100; ++i) manyLabels += "$L" + std::to_string(i) + "\n";
  const std::pair<std::string, std::string> cases[] = {
      {"_a=1\n$Start\n_b=2\n$Start\n", "demo.txt:4: label \"Start\" is already defined on line 2"},
      {"$\n", "demo.txt:1: a label name needs 1 to 31 bytes"},
      {"\n\n$" + std::string(32, 'x') + "\n", "demo.txt:3: a label name needs 1 to 31 bytes"},
      {manyLabels, "demo.txt:101: more than 100 labels"},
      {"&ok\n&\xE2\x82\xAC\xF0\x9F\x98\x80\n", "demo.txt:2: a character has no GBK form"},
      {std::string(600000, ';'), "demo.txt:1: the body passes 500000 bytes"},
  };
  for (const auto& [source, message] : cases) {
    CompiledScript out;
    std::string error;
    // Streaming the message names the case if a compile unexpectedly succeeds.
    EXPECT_FALSE(Compile(source, &out, &error)) << message;
    EXPECT_EQ(error, message);
  }
}

TEST(ScriptCompilerTest, BodyInGbkWithLabelsAtTheirLines) {
  CompiledScript out;
  std::string error;
  // UTF-8 with a byte-order mark and LF line ends.
  ASSERT_TRUE(
      Compile("\xEF\xBB\xBF&\xE4\xBD\xA0\xE5\xA5\xBD\n$Start \n_a=1\r\n$\"Q\"\n", &out, &error))
      << error;
  // The BOM is dropped, the text is converted to GBK, each LF becomes CR LF, and the trailing
  // space of "$Start " is kept.
  const std::string body = "&\xC4\xE3\xBA\xC3\r\n$Start \r\n_a=1\r\n$\"Q\"\r\n";
  ASSERT_EQ(out.file.size(), archive::kScriptHeaderSize + body.size());
  EXPECT_EQ(out.file.substr(archive::kScriptHeaderSize), body);
  const auto* header = reinterpret_cast<const uint8_t*>(out.file.data());
  const archive::ScriptLabelRecord start = archive::DecodeScriptLabel(header, 0);
  const archive::ScriptLabelRecord q = archive::DecodeScriptLabel(header, 1);
  EXPECT_STREQ(start.name, "Start");
  // 7 is the length of "&" plus four GBK bytes plus CR LF, so the label points at the start of its
  // own "$Start" line, unlike AddScript's labels, which point past the line.
  EXPECT_EQ(start.offset, 7);
  EXPECT_STREQ(q.name, "Q");
  // The quoted name "Q" is stored without its quotes, again at the start of its own line.
  EXPECT_EQ(q.offset, static_cast<int32_t>(body.find("$\"Q\"")));
  // An empty name marks the first unused label slot.
  EXPECT_EQ(archive::DecodeScriptLabel(header, 2).name[0], '\0');
}

TEST(ScriptCompilerTest, GbkSourcesPassThrough) {
  CompiledScript out;
  std::string error;
  ASSERT_TRUE(Compile("&\xC4\xE3\xBA\xC3\n", &out, &error)) << error;
  EXPECT_EQ(out.file.substr(archive::kScriptHeaderSize), "&\xC4\xE3\xBA\xC3\r\n");
}

TEST(ScriptCompilerTest, PackedBodiesUnscrambleToThePlainOne) {
  // Bodies of even and odd length (6 and 7 bytes after CR LF is added), plus bytes 0x7F, 0xFF and
  // 0xFE, exercise both length cases and high bytes.
  for (const std::string source : {"_a=1\n", "_a=12\n", "&x\n;\x7F\n", "_b=3\n;\xFF\xFE\n"}) {
    CompiledScript plain, packed;
    std::string error;
    ASSERT_TRUE(Compile(source, &plain, &error)) << error;
    ASSERT_TRUE(Compile(source, &packed, &error, true)) << error;
    std::string body = packed.file.substr(archive::kScriptHeaderSize);
    archive::MsvcRand rand;
    // Unscrambles in place with the default key and a newly constructed rand, so every case starts
    // from the same random sequence.
    archive::UnscrambleScriptBody(reinterpret_cast<uint8_t*>(body.data()), body.size(),
                                  archive::DefaultScriptKey(), rand);
    const std::string expected = plain.file.substr(archive::kScriptHeaderSize);
    // An odd body that cannot carry its own seed gains one line end.
    EXPECT_EQ(body.substr(0, expected.size()), expected) << source;
    // Together with the prefix check, the packed body equals the plain one, possibly followed by a
    // single extra byte.
    EXPECT_LE(body.size(), expected.size() + 1);
  }
}

TEST(ScriptToolTest, CompiledFilesRunInTheEngine) {
  testing::ScriptEnv env;
  const std::string source = env.path() + "/main.txt";
  // Instruction 41 jumps to Skip, so _r=100 is passed over; the expected 7 shows the last line
  // adds 7 to the 0 set by instruction 50.
  testing::WriteFile(source, "50(\"_r\",0)\n41(\"Skip\",\"0\")\n_r=100\n$Skip\n_r=_r,7,+\n");
  // The tool takes a source and an output path; writing into the env's Script folder lets Load
  // find the file as Main.dat.
  const auto result = testing::RunProcess(testing::BuiltProgram("nivar-script"),
                                          {source, env.path() + "/Script/Main.dat"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  script::Interp& it = env.Load(0, "Main.dat");
  env.Run(it);
  EXPECT_EQ(script::IntRead("_r"), 7);
  EXPECT_TRUE(env.Reports().empty());
  // The thread record names the label the jump reached.
  EXPECT_STREQ(it.rec->labelName, "Skip");
}

TEST(ScriptToolTest, CommandLineErrors) {
  testing::TempDir dir;
  testing::WriteFile(dir / "bad.txt", "_a=1\n$\n");
  const std::string program = testing::BuiltProgram("nivar-script");
  // A single argument is a usage error, exit code 2.
  const auto usage = testing::RunProcess(program, {dir / "bad.txt"});
  EXPECT_EQ(usage.exitCode, 2);
  const auto bad = testing::RunProcess(program, {dir / "bad.txt", dir / "out.dat"});
  // A compile error exits with 1, prints the file:line message and writes no output file.
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("bad.txt:2: a label name needs 1 to 31 bytes"), std::string::npos)
      << bad.output;
  EXPECT_FALSE(testing::FileExists(dir / "out.dat"));
  // The key "short" is rejected with the usage code 2.
  const auto key = testing::RunProcess(program, {"--script-key", "short", dir / "bad.txt", "x"});
  EXPECT_EQ(key.exitCode, 2);
}

TEST(DemoScriptsTest, RunOnThreadZero) {
  testing::ScriptEnv env;
  // Each demo script is compiled under its bare name and written as <name>.dat in the Script
  // folder where the script system loads it.
  for (const char* name : {"IniScriptPri", "Ticker", "Library"}) {
    const std::string source =
        testing::ReadFile(std::string(NIVAR_SOURCE_DIR) + "/demo/scripts/" + name + ".txt");
    CompiledScript out;
    std::string error;
    CompileOptions options;
    options.sourceName = name;
    ASSERT_TRUE(CompileScript(source, options, &out, &error)) << error;
    testing::WriteFile(env.path() + "/Script/" + name + ".dat", out.file);
  }
  // The pictures the demo shows next need the graphics subsystem; here that call only returns.
  CompiledScript scenes;
  std::string error;
  ASSERT_TRUE(CompileScript("$Opening\n43()\n", CompileOptions{}, &scenes, &error)) << error;
  testing::WriteFile(env.path() + "/Script/Scenes.dat", scenes.file);
  // Starts the real script system with empty options; its own threads run the scripts, so the test
  // only polls.
  ASSERT_TRUE(script::StartScriptSystem({}, "", ""));
  std::string text;
  bool done = false;
  // Polls every 10 ms for at most 1000 rounds, about 10 s, until the history count reaches 1.
  for (int i = 0; i < 1000 && !done; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done = script::State().game.history.count == 1;
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(script::IntRead("@Boots"), 1);
  EXPECT_EQ(script::IntRead("_Total"), 55);
  // _Elapsed above 200 needs real time to pass while the demo runs.
  EXPECT_GT(script::IntRead("_Elapsed"), 200);
  EXPECT_GT(script::IntRead("_Ticks"), 0);
  ASSERT_TRUE(script::CharRead("_Sum", &text));
  // Text variables hold GBK, so the expected UTF-8 text is converted before comparing.
  EXPECT_EQ(text, platform::Utf8ToGbk("合计 55"));
  ASSERT_TRUE(script::CharRead("_Text", &text));
  EXPECT_EQ(text, platform::Utf8ToGbk("演示完成"));
  // The thread in slot 1 must have stopped running by the time the demo is done.
  EXPECT_FALSE(script::State().slots[1].running.IsSet());
  // Waits for the script threads before checking reports, so messages shown late are still seen.
  script::WaitThreadsAtExit();
  EXPECT_TRUE(env.Reports().empty());
}

}  // namespace
}  // namespace nivar::scripttool
