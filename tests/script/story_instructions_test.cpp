// The message-window, name, font, lip-sync, string-layer and choice instructions: what they store
// and how they refuse bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/input_state.h"
#include "core/user_settings.h"
#include "graphics/graphics_state.h"
#include "script/engine_state.h"
#include "script/registers.h"
#include "script/story.h"
#include "story_fixture.h"
#include "text/font.h"
#include "text/text_state.h"

namespace nivar::testing {
namespace {

using script::FieldText;
using script::State;

// Returned by reference, so a check made after Run sees what the last script stored.
script::StoryGameState& Story() {
  return State().game.story;
}

const text::MessageWindowState& Window() {
  return text::Text().message;
}

// A reference, so `layer` in the string-layer test follows every later instruction without being
// fetched again.
graphics::CharLayer& CharLayer(int n) {
  return graphics::Graphics().layers.charLayers[n];
}

// The layer keeps its text content as raw bytes in stringLayer. This copies the first
// sizeof(StringLayerContent) of those bytes into a typed value. The copy is a snapshot, so the
// test calls Content again after each instruction.
script::StringLayerContent Content(int n) {
  script::StringLayerContent c;
  std::memcpy(&c, CharLayer(n).stringLayer, sizeof c);
  return c;
}

// Scans the half-open box [left, right) by [top, bottom) and stops at the first nonzero mask byte.
// An empty box, where left >= right or top >= bottom, gives false.
bool MaskSetIn(const graphics::Plane& plane, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (plane.maskBits[graphics::MaskOffset(plane, x, y)] != 0) return true;
  return false;
}

class StoryInstructionTest : public StoryTest {
 protected:
  // The instruction lines below write into _r (Int) and _s (Char). ASSERT here ends the test
  // before any script runs if either register cannot be made.
  void SetUp() override {
    StoryTest::SetUp();
    ASSERT_TRUE(script::CreateRegister("_r", script::kRegInt));
    ASSERT_TRUE(script::CreateRegister("_s", script::kRegChar));
  }
  // Reads a Char register back as a std::string, so it can be compared with what an instruction
  // wrote.
  std::string Text(const char* name) {
    std::string out;
    script::CharRead(name, &out);
    return out;
  }
};

// For each rejected line, the test snapshots every store the instructions could touch, runs the
// line, and then requires exactly its one report and byte-equal state.
TEST_F(StoryInstructionTest, BadArgumentsAreReportedAndChangeNothing) {
  struct Case {
    std::string line;
    std::string report;
  };
  // The sixteen words that follow the layer number in an accepted StringLayerCreate, so the
  // layer-4 case differs only in its first word.
  const std::string layerWords = "1,0,0,0,0,0,40,20,0,255,255,255,0,0,0,0";
  // Size errors name a width and a height. 157(-1,50,0,40,20) gives edges 50 and 40, so the width
  // is -10 and the height 20. In TextDraw, the twelfth word 5120 is 20 × 256 and is reported as
  // font 20. By contrast, 200 in the later TextDraw test shows up in the mask as 200.
  const Case cases[] = {
      {"10(30,0,0,0,0,4,4,3,0,0,1)", "LipSyncSet指令 : 口型同步编号须为0～29 : 30"},
      {"10(-1,0,0,0,0,4,4,3,0,0,1)", "LipSyncSet指令 : 口型同步编号须为0～29 : -1"},
      {"10(0,4,0,0,0,4,4,3,0,0,1)", "LipSyncSet指令 : 图层编号不合法 : 4"},
      {"10(0,0,2,0,0,4,4,3,0,0,1)", "LipSyncSet指令 : 子图层编号不合法 : 2"},
      {"10(0,0,0,0,0,4,4,3,0,0,9)", "LipSyncSet指令 : 平面编号不合法 : 9"},
      {"10(0,0,0,0,0,4,4,0,0,0,1)", "LipSyncSet指令 : 口型的宽、高和帧数须大于0"},
      {"10(0,0,0,0,0,0,4,3,0,0,1)", "LipSyncSet指令 : 口型的宽、高和帧数须大于0"},
      {"70(10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)",
       "ChoiceLayoutSet指令 : 选项编号须为0～9 : 10"},
      {"70(0,0,0,-1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)",
       "ChoiceLayoutSet指令 : 第4个参数须为0～65535 : -1"},
      {"70(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,65536,0,0,0,0)",
       "ChoiceLayoutSet指令 : 第16个参数须为0～65535 : 65536"},
      {"71(-1,\"a\",\"b\",1)", "ChoiceTextSet指令 : 选项编号须为0～9 : -1"},
      {"110(8,\"pic\")", "MsgWindowPictureLoad指令 : 窗口平面编号须为0～7 : 8"},
      {"113(9,1)", "SystemMenuPoll指令 : 平面编号不合法 : 9"},
      {"114(9,0,0,40,20,0,0,0,255,255,255,0,\"a\")", "TextDraw指令 : 平面编号不合法 : 9"},
      {"114(1,0,0,40,20,0,256,0,255,255,255,0,\"a\")", "TextDraw指令 : 颜色值须为0～255 : 256"},
      {"114(1,0,0,40,20,0,0,0,255,255,255,5120,\"a\")", "TextDraw指令 : 字体编号不合法 : 20"},
      {"150(10,16,0,20,0,0,255,1,255)", "FontSet指令 : 字体编号须为0～9 : 10"},
      {"150(0,0,0,20,0,0,255,1,255)",
       "FontSet指令 : 参数不合法 (字号1～768，斜体与描边0或1，行高不小于0，透明度0～255)"},
      {"150(0,16,0,20,0,0,256,1,255)",
       "FontSet指令 : 参数不合法 (字号1～768，斜体与描边0或1，行高不小于0，透明度0～255)"},
      {"151(50,\"a\",\"%s\")", "NameFormatSet指令 : 名字格式编号须为0～49 : 50"},
      {"151(-1,\"a\",\"%s\")", "NameFormatSet指令 : 名字格式编号须为0～49 : -1"},
      {"152(4," + layerWords + ",\"a\")", "StringLayerCreate指令 : 字符串图层编号不合法 : 4"},
      {"152(0,0,0,0,0,0,0,40,20,0,255,255,255,0,0,0,0,\"a\")",
       "StringLayerCreate指令 : 文字不能画在平面0上"},
      {"152(0,1,9,0,0,0,0,40,20,0,255,255,255,0,0,0,0,\"a\")",
       "StringLayerCreate指令 : 平面编号不合法 : 9"},
      {"152(0,1,0,0,0,0,0,-40,20,0,255,255,255,0,0,0,0,\"a\")",
       "StringLayerCreate指令 : 大小不合法 : -40 x 20"},
      {"152(0,1,0,0,0,0,0,40,20,20,255,255,255,0,0,0,0,\"a\")",
       "StringLayerCreate指令 : 字体编号不合法 : 20"},
      {"152(0,1,0,0,0,0,0,40,20,0,255,255,255,0,0,-1,0,\"a\")",
       "StringLayerCreate指令 : 颜色值须为0～255 : -1"},
      {"152(0,1,0,0,0,0,0,40,20,0,255,255,255,0,0,0,-5,\"a\")",
       "StringLayerCreate指令 : 显示速度不能为负 : -5"},
      {"155(0,0,0,40,20,0,255,255,255,0,0,0,255,\"a\",1)", "0号字符串图层无效"},
      {"156(1,0,1,0,0,40,20,0,0,255,0,0,40,20,0)", "1号字符串图层无效"},
      {"157(2,0,0,40,20)", "2号字符串图层无效"},
      {"157(-1,50,0,40,20)", "StringLayerWindow指令 : 大小不合法 : -10 x 20"},
      {"158(-1)", "StringLayerOff指令 : 字符串图层编号不合法 : -1"},
      {"159(3,0,0,40,20,0,255,255,255,0,0,0,255,\"a\",1)", "3号字符串图层无效"},
      {"24(3,1)", "GraMsgWindowFlg指令的名字窗口参数有误"},
      {"24(1,-1)", "GraMsgWindowFlg指令的消息窗口参数有误"},
      {"24(1,1,256)", "GraMsgWindowFlg指令的透明度参数须为0～255 : 256"},
      {"154(0,0,0,0,0,0,0,0,0,0,0,300)", "TextColorSet指令 : 颜色值须为0～255 : 300"},
  };
  // A byte buffer for all character layers, filled before each case and compared after it.
  std::vector<uint8_t> layers(sizeof graphics::Graphics().layers.charLayers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    env_->ClearReports();
    // Copied by value, so the Run below cannot change the snapshot.
    const script::StoryGameState story = Story();
    const uint32_t colours[4] = {story.textColours[0], story.textColours[1], story.textColours[2],
                                 story.textColours[3]};
    std::memcpy(layers.data(), graphics::Graphics().layers.charLayers, layers.size());
    // Only lip-sync slot 0 is compared. The rejected LipSyncSet lines that name a usable slot all
    // name slot 0.
    const auto lipSync = State().story.lipSync[0];
    // A copy of font 0. Only its size is checked afterwards, and that is what the rejected FontSet
    // lines on slot 0 would change.
    const text::FontRecord font0 = *text::FontByNumber(0);
    Run({c.line});
    EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
    EXPECT_EQ(std::memcmp(&State().story.lipSync[0], &lipSync, sizeof lipSync), 0);
    EXPECT_EQ(std::memcmp(Story().choices, story.choices, sizeof story.choices), 0);
    EXPECT_EQ(std::memcmp(Story().textColours, colours, sizeof colours), 0);
    EXPECT_EQ(std::memcmp(layers.data(), graphics::Graphics().layers.charLayers, layers.size()), 0);
    EXPECT_EQ(text::FontByNumber(0)->size, font0.size);
    // Name format 0 must still read "%s" after the rejected NameFormatSet lines.
    EXPECT_EQ(FieldText(State().global.story.nameFormats[0].format), "%s");
  }
}

// An out-of-range mode becomes 0, and a missing or out-of-range alpha becomes 255. So 24(3,1,7)
// keeps alpha 7 but gets name mode 0, 24(0,2) has no alpha and gets 255, and 24(1,1,999) also gets
// 255. In these cases nameCentred is 1 exactly when the stored name mode is nonzero, and
// nameShown[0] and windowShown mirror the two modes.
TEST_F(StoryInstructionTest, WindowModesFallBackToZeroAndTheAlphaTo255) {
  struct Case {
    const char* line;
    uint8_t nameMode, messageMode;
    int32_t alpha, centred;
  };
  const Case cases[] = {
      {"24(2,1,128)", 2, 1, 128, 1}, {"24(0,2)", 0, 2, 255, 0},     {"24(3,1,7)", 0, 1, 7, 0},
      {"24(1,5,7)", 1, 0, 7, 1},     {"24(1,1,999)", 1, 1, 255, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Run({c.line});
    EXPECT_EQ(Story().nameWindowMode, c.nameMode);
    EXPECT_EQ(Story().messageWindowMode, c.messageMode);
    EXPECT_EQ(Window().nameShown[0], c.nameMode);
    EXPECT_EQ(Window().windowShown, c.messageMode);
    EXPECT_EQ(Window().windowAlpha, c.alpha);
    EXPECT_EQ(Window().nameCentred, c.centred);
  }
}

TEST_F(StoryInstructionTest, LayoutsGoToTheMessageWindow) {
  // In 111 the words are the message edges, then the text edges, then font 3. In 112 they are the
  // name edges, then the name text edges, then 5 as the name source and 2 as the name font. The
  // other words are not checked here.
  Run({"111(10,400,200,570,14,404,196,566,3,7,8,9)",
       "112(8,300,90,340,10,302,88,338,5,6,2,0,0,0,0,0)"});
  const int32_t message[4] = {10, 400, 200, 570}, text[4] = {14, 404, 196, 566};
  const int32_t name[4] = {8, 300, 90, 340}, nameText[4] = {10, 302, 88, 338};
  EXPECT_EQ(std::memcmp(Window().messageRect, message, sizeof message), 0);
  EXPECT_EQ(std::memcmp(Window().textRect, text, sizeof text), 0);
  EXPECT_EQ(Window().messageFont, 3);
  EXPECT_EQ(std::memcmp(Window().nameRect, name, sizeof name), 0);
  EXPECT_EQ(std::memcmp(Window().nameTextRect, nameText, sizeof nameText), 0);
  EXPECT_EQ(Window().nameSource[0], 5);
  EXPECT_EQ(Window().nameFont, 2);
}

TEST_F(StoryInstructionTest, TheMessageTextIsSetReadAndCleared) {
  Run({"160()", "153(\"_s\")"});
  // After a clear, the register is given a fixed two-byte text, while messageText itself reads
  // empty, as checked below.
  EXPECT_EQ(Text("_s"), "\x81\x40");
  Run({"161(\"abc\")", "153(\"_s\")"});
  EXPECT_EQ(Text("_s"), "abc");
  EXPECT_EQ(FieldText(Story().messageText), "abc");
  // A Char register holds 254 bytes; the copy stops before a character that would not fit.
  std::string longText = "a";
  // The text is 401 bytes. The message field keeps all of them, while the register takes 'a' plus
  // 126 characters, 253 bytes, because a 127th character would reach 255 of its 254 bytes.
  for (int i = 0; i < 200; ++i) longText += "\xb0\xa1";
  Run({"161(\"" + longText + "\")", "153(\"_s\")"});
  EXPECT_EQ(FieldText(Story().messageText), longText);
  EXPECT_EQ(Text("_s"), longText.substr(0, 253));
  Run({"160()"});
  EXPECT_EQ(FieldText(Story().messageText), "");
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(StoryInstructionTest, TextColoursAreStoredAsRgbPairs) {
  // Each colour packs three words as 0xRRGGBB, so (1,2,3) becomes 0x010203.
  Run({"154(1,2,3,4,5,6,7,8,9,10,11,12)"});
  const uint32_t expected[4] = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
  EXPECT_EQ(std::memcmp(Story().textColours, expected, sizeof expected), 0);
}

TEST_F(StoryInstructionTest, ReadLinesTakeTheReadColours) {
  Run({"154(1,1,1,2,2,2,3,3,3,4,4,4)"});
  State().global.story.readFlags[2] = 1;
  // Inside the first character's glyph box, where the text colour covers the outline.
  const graphics::Plane& plane = graphics::Graphics().messageText;
  const uint8_t* pixel = plane.colorBits + graphics::ColorOffset(plane, 8, 490);
  for (const auto& [line, colour] : {std::pair{"&1\"x\"", 1}, {"&2\"x\"", 3}}) {
    SCOPED_TRACE(line);
    Run({"\\", line});
    EXPECT_EQ(pixel[0], colour);
  }
  // With the read-colour setting off, a read line falls back to the first colour.
  Settings().readTextColour = 0;
  Run({"\\", "&2\"x\""});
  EXPECT_EQ(pixel[0], 1);
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(StoryInstructionTest, FontSetRemakesTheNormalAndBoldPairOfASlot) {
  // The words in order are slot, size, italic, line height, letter spacing, line gap, text alpha,
  // outline on and outline alpha.
  Run({"150(1,16,1,20,2,3,200,0,100)"});
  EXPECT_EQ(Reports(), std::vector<std::string>{});
  const text::FontRecord& normal = *text::FontByNumber(1);
  // The bold partner of slot 1 is slot 11, ten above it. It takes the same settings, with weight
  // 800 and a different face.
  const text::FontRecord& bold = *text::FontByNumber(11);
  for (const text::FontRecord* f : {&normal, &bold}) {
    EXPECT_EQ(f->size, 16);
    EXPECT_EQ(f->italic, 1);
    EXPECT_EQ(f->lineHeight, 20);
    EXPECT_EQ(f->letterSpacing, 2);
    EXPECT_EQ(f->lineGap, 3);
    EXPECT_EQ(f->textAlpha, 200);
    EXPECT_EQ(f->outlineOn, 0);
    EXPECT_EQ(f->outlineAlpha, 100);
    EXPECT_NE(f->fontHandle, 0);
  }
  EXPECT_EQ(normal.weight, 500);
  EXPECT_EQ(bold.weight, 800);
  EXPECT_EQ(FieldText(normal.face), text::kFaceHei);
  EXPECT_EQ(FieldText(bold.face), text::kFaceSong);
  // Slot 2 is untouched and keeps size 18.
  EXPECT_EQ(text::FontByNumber(2)->size, 18);
}

TEST_F(StoryInstructionTest, NameFormatsAreCutToTheirFields) {
  std::string name;
  // Forty bytes of two-byte characters. The stored name keeps the first 30, which is fifteen whole
  // characters.
  for (int i = 0; i < 20; ++i) name += "\xb0\xa1";
  Run({"151(7,\"" + name + "\",\"<%s>\")"});
  EXPECT_EQ(FieldText(State().global.story.nameFormats[7].name), name.substr(0, 30));
  EXPECT_EQ(FieldText(State().global.story.nameFormats[7].format), "<%s>");
}

TEST_F(StoryInstructionTest, LipSyncSetStoresTheSlotInItsOrder) {
  // The words are slot 29, layer 3, child 1, offset (5,6), size 7 x 8, 4 frames, source (9,10) and
  // plane 2. The base position starts equal to the source position, which is why 9 and 10 appear
  // twice.
  Run({"10(29,3,1,5,6,7,8,4,9,10,2)"});
  const script::LipSyncSlot& l = State().story.lipSync[29];
  EXPECT_EQ(
      std::vector<int32_t>({l.layer, l.child, l.offsetX, l.offsetY, l.width, l.height, l.frameCount,
                            l.currentSrcX, l.currentSrcY, l.baseX, l.baseY, l.plane}),
      std::vector<int32_t>({3, 1, 5, 6, 7, 8, 4, 9, 10, 9, 10, 2}));
}

TEST_F(StoryInstructionTest, ChoiceRecordsTakeTheirWordsAndTexts) {
  // Choice 9 gets nineteen words in field order, the last one at the top of the 0 to 65535 range.
  // The last word of 71, here 2, is stored as on = 1, and 74 sets the automatic move point.
  Run({"70(9,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,65535)", "71(9,\"Left\",\"Right\",2)",
       "74(120,340)"});
  const script::ChoiceRecord& r = Story().choices[9];
  const uint16_t words[] = {r.normalPlane, r.overPlane,    r.normalX,    r.normalY,    r.overX,
                            r.overY,       r.normalSrcX,   r.normalSrcY, r.overSrcX,   r.overSrcY,
                            r.normalWidth, r.normalHeight, r.overWidth,  r.overHeight, r.font,
                            r.normalTextX, r.normalTextY,  r.overTextX,  r.overTextY};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(words[i], i + 1) << i;
  EXPECT_EQ(words[18], 65535);
  EXPECT_STREQ(r.normalText, "Left");
  EXPECT_STREQ(r.overText, "Right");
  EXPECT_EQ(r.on, 1);
  EXPECT_EQ(Story().choiceAutoMove[0], 120);
  EXPECT_EQ(Story().choiceAutoMove[1], 340);
  std::string text = "a";
  for (int i = 0; i < 200; ++i) text += "\xb0\xa1";
  // The same 401-byte text as in the message test is cut to 253 bytes, and a last word of 0 turns
  // the choice off.
  Run({"71(0,\"" + text + "\",\"\",0)"});
  EXPECT_EQ(FieldText(Story().choices[0].normalText), text.substr(0, 253));
  EXPECT_EQ(Story().choices[0].on, 0);
}

TEST_F(StoryInstructionTest, SelectRunsTheMenuAndTakesTheChoiceSavePoint) {
  struct Call {
    std::string text;
    int32_t in, out, forced;
  };
  std::vector<Call> calls;
  int32_t answer = 2;
  // The fake menu records its arguments, presses a left click as if the player chose, and returns
  // the current answer.
  State().story.hooks.choiceMenu = [&](std::string_view text, int32_t in, int32_t out,
                                       int32_t forced) {
    calls.push_back({std::string(text), in, out, forced});
    PressLeft(kOnTheGame, 0);
    return answer;
  };
  struct Case {
    int32_t answer;
    int32_t snapshot;
    bool saved;
  };
  // Only answer 2 with snapshot 1 takes the save point. Snapshot 0, or the answers 254 and 255,
  // leave it invalid.
  const Case cases[] = {{2, 1, true}, {2, 0, false}, {254, 1, false}, {255, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer) + " snapshot " + std::to_string(c.snapshot));
    SavePoints().choiceSaveValid = 0;
    answer = c.answer;
    // The words of 72 after the register are the snapshot flag, then the menu's in, out and forced
    // values, here 1, 0 and -1.
    Run({"161(\"Which?\")", "72(_r," + std::to_string(c.snapshot) + ",1,0,-1)"});
    EXPECT_EQ(script::IntRead("_r"), c.answer);
    EXPECT_EQ(SavePoints().choiceSaveValid, c.saved ? 1 : 0);
    // The click pressed inside the menu must not be left over for the next wait.
    EXPECT_EQ(TakeClick(nullptr, -1), 0);
    if (c.saved) {
      // A restore runs the Select again; the live position stays.
      EXPECT_EQ(SavePoints().choiceSave.threads[0].statementStart,
                static_cast<int32_t>(std::string("161(\"Which?\")\r\n").size()));
      EXPECT_EQ(State().game.threads[0].statementStart, 0);
      EXPECT_EQ(FieldText(SavePoints().choiceSave.story.messageText), "Which?");
    }
  }
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].text, "Which?");
  EXPECT_EQ(calls[0].in, 1);
  EXPECT_EQ(calls[0].out, 0);
  EXPECT_EQ(calls[0].forced, -1);
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(StoryInstructionTest, SelectWithoutAMenuReportsAndAbandons) {
  // With no choice menu hook, each Select reports, stores 255 and takes no save point.
  Run({"72(_r,1,0,0,-1)", "72(_r,1,0,0,-1)"});
  EXPECT_EQ(Reports(), (std::vector<std::string>{"选择菜单尚未就绪", "选择菜单尚未就绪"}));
  EXPECT_EQ(script::IntRead("_r"), 255);
  EXPECT_EQ(SavePoints().choiceSaveValid, 0);
}

TEST_F(StoryInstructionTest, ChoiceSavePointIsTakenForgottenOrLeft) {
  // 75(1) takes the save point at the 75 line itself, the offset just past "_r=1\r\n". 75(2)
  // leaves the save point as it was, and 75(0) clears it.
  Run({"_r=1", "75(1)"});
  EXPECT_EQ(SavePoints().choiceSaveValid, 1);
  EXPECT_EQ(SavePoints().choiceSave.threads[0].statementStart,
            static_cast<int32_t>(std::string("_r=1\r\n").size()));
  Run({"75(2)"});
  EXPECT_EQ(SavePoints().choiceSaveValid, 1);
  Run({"75(0)"});
  EXPECT_EQ(SavePoints().choiceSaveValid, 0);
}

TEST_F(StoryInstructionTest, SystemMenuPollActsOnTheModeCodes) {
  std::vector<int32_t> codes = {120, 130, 200, 50};
  std::vector<int32_t> planes;
  // The hook records the shortcuts word when it is given plane 2, and -1 otherwise. It then
  // presses both buttons and returns the next code: 120 turns auto on, 130 skip, 200 super skip,
  // and 50 changes neither.
  State().story.hooks.systemMenuPoll = [&](graphics::Plane& overlay, int32_t shortcuts, int32_t*) {
    planes.push_back(&overlay == &graphics::PlaneByNumber(2) ? shortcuts : -1);
    PressLeft(kOnTheGame, 0);
    PressRight(kOnTheGame);
    const int32_t code = codes.front();
    codes.erase(codes.begin());
    return code;
  };
  Run({"113(2,1)"});
  EXPECT_EQ(AutoFlg(), 1);
  Run({"113(2,0)", "113(2,1)", "113(2,1)"});
  EXPECT_EQ(SkipFlg(), 1);
  EXPECT_EQ(SuperSkipFlg(), 1);
  EXPECT_EQ(AutoFlg(), 1);
  EXPECT_EQ(planes, (std::vector<int32_t>{1, 0, 1, 1}));
  // The presses made inside the poll are consumed, not left for a later wait.
  EXPECT_EQ(TakeClick(nullptr, -1), 0);
  EXPECT_EQ(TakeRightClick(nullptr), 0);
}

TEST_F(StoryInstructionTest, TextDrawPutsANoticeIntoAPlane) {
  graphics::Plane& plane = graphics::PlaneByNumber(1);
  // Gives plane 1 a used mask so TextDraw writes into it. The twelfth word, 200, shows up as the
  // mask value at the box's top-left corner.
  plane.MaskFlg = graphics::kMaskUsed;
  Run({"114(1,20,20,100,40,0,0,0,255,255,255,200,\"ab\")"});
  EXPECT_EQ(Reports(), std::vector<std::string>{});
  EXPECT_EQ(plane.maskBits[graphics::MaskOffset(plane, 20, 20)], 200);
}

TEST_F(StoryInstructionTest, StringLayersAreCreatedPlacedDrawnAndTurnedOff) {
  const graphics::Plane& plane = graphics::PlaneByNumber(1);
  // The words are layer 2, source plane 1, destination plane 0, destination (30,40), source
  // (10,12), size 60 x 30, font 0, white, and then zeros. The content box is the source point plus
  // the size, 10..70 by 12..42.
  Run({"152(2,1,0,30,40,10,12,60,30,0,255,255,255,0,0,0,0,\"ab\")"});
  EXPECT_EQ(Reports(), std::vector<std::string>{});
  const graphics::CharLayer& layer = CharLayer(2);
  EXPECT_EQ(layer.on, 1);
  EXPECT_EQ(layer.srcPlane, 1);
  EXPECT_EQ(layer.dstPlane, 0);
  EXPECT_EQ(std::vector<int32_t>({layer.DstX, layer.DstY, layer.SrcX, layer.SrcY, layer.DstWidth,
                                  layer.DstHeight, layer.Alpha}),
            std::vector<int32_t>({30, 40, 10, 12, 60, 30, 255}));
  EXPECT_TRUE(MaskSetIn(plane, 10, 12, 70, 42));
  script::StringLayerContent c = Content(2);
  EXPECT_EQ(std::vector<int32_t>({c.left, c.top, c.right, c.bottom, c.font}),
            std::vector<int32_t>({10, 12, 70, 42, 0}));
  EXPECT_EQ(c.textRgb, 0xFFFFFFu);
  // The text is kept as written, quotes included.
  EXPECT_STREQ(c.text, "\"ab\"");

  // Text drawn without keeping it leaves the recorded text; with 1 it replaces it.
  Run({"155(2,10,12,60,30,0,1,2,3,0,0,0,128,\"cd\",0)"});
  // 155 with a last word of 0 redraws with alpha 128 but keeps the recorded "ab". With 1, it
  // records the argument as written, _s rather than the register's contents, and stores its colour
  // (1,2,3) as 0x010203.
  EXPECT_STREQ(Content(2).text, "\"ab\"");
  EXPECT_EQ(CharLayer(2).Alpha, 128);
  Run({"155(2,10,12,60,30,0,1,2,3,0,0,0,128,_s,1)"});
  EXPECT_STREQ(Content(2).text, "_s");
  EXPECT_EQ(Content(2).textRgb, 0x010203u);

  // Here the content box comes as left 4, top 5, width 40 and height 10, and is stored as the
  // edges 4, 5, 44 and 15.
  Run({"156(2,3,1,5,6,50,20,11,13,99,4,5,40,10,1)"});
  EXPECT_EQ(
      std::vector<int32_t>({layer.dstPlane, layer.srcPlane, layer.DstX, layer.DstY, layer.DstWidth,
                            layer.DstHeight, layer.SrcX, layer.SrcY, layer.Alpha}),
      std::vector<int32_t>({3, 1, 5, 6, 50, 20, 11, 13, 99}));
  c = Content(2);
  EXPECT_EQ(std::vector<int32_t>({c.left, c.top, c.right, c.bottom, c.font}),
            std::vector<int32_t>({4, 5, 44, 15, 1}));

  // 157 takes edges, so (1,2) to (31,22) gives a 30 x 20 destination.
  Run({"157(2,1,2,31,22)"});
  EXPECT_EQ(std::vector<int32_t>({layer.DstX, layer.DstY, layer.DstWidth, layer.DstHeight}),
            std::vector<int32_t>({1, 2, 30, 20}));

  graphics::Plane& target = graphics::PlaneByNumber(1);
  std::memset(target.maskBits, 0, target.maskCapacity);
  // Clears plane 1's mask so only this draw can set it. The last word decides whether 159 draws
  // into the plane: 1 draws, 0 does not.
  Run({"159(2,100,100,60,30,0,255,255,255,0,0,0,255,\"ab\",1)"});
  EXPECT_TRUE(MaskSetIn(target, 100, 100, 160, 130));
  std::memset(target.maskBits, 0, target.maskCapacity);
  Run({"159(2,100,100,60,30,0,255,255,255,0,0,0,255,\"ab\",0)"});
  EXPECT_FALSE(MaskSetIn(target, 100, 100, 160, 130));

  Run({"158(2)"});
  EXPECT_EQ(layer.on, 0);
  // Turning off a layer that is already off is not an error.
  Run({"158(2)"});
  EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(StoryInstructionTest, TheMessageWindowCanBeMovedAsLayerMinusOne) {
  // Layer -1 stands for the message window, and the four words go straight into messageRect.
  Run({"157(-1,10,300,190,570)"});
  const int32_t expected[4] = {10, 300, 190, 570};
  EXPECT_EQ(std::memcmp(Window().messageRect, expected, sizeof expected), 0);
  // The text area stays where MsgWindowLayoutSet put it.
  EXPECT_EQ(Window().textRect[1], 484);
}

}  // namespace
}  // namespace nivar::testing
