/*
 * Tests the postfix evaluator and the operand readers against registers the fixture creates.
 * Evaluate reads comma-separated tokens, and IntValue and StringValue each turn a single token
 * into a number or a text. Malformed expressions give -1 with ok false and add no message, while
 * each read of an undeclared register adds one message. ScriptEnv collects the messages the tests
 * inspect.
 */
#include <gtest/gtest.h>

#include <climits>

#include "script/operands.h"
#include "script/registers.h"
#include "script_env.h"

namespace nivar::script {
namespace {

using testing::ScriptEnv;

class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets _a = 1, _big = INT_MAX, @g = 40 and the Char register _s holding text. A
    // register has to be created before InsertRegister can store into it.
    ASSERT_TRUE(CreateRegister("_a", kRegInt));
    ASSERT_TRUE(CreateRegister("_big", kRegInt));
    ASSERT_TRUE(CreateRegister("@g", kRegInt));
    ASSERT_TRUE(CreateRegister("_s", kRegChar));
    InsertRegister("_a", 1);
    InsertRegister("_big", INT_MAX);
    InsertRegister("@g", 40);
    InsertRegister("_s", 0, "text");
  }
  ScriptEnv env;
};

struct EvalCase {
  const char* expression;
  int32_t result;
  bool ok;
};

TEST_F(ExpressionTest, PostfixEvaluation) {
  // The second operand pops first, so 3,4,- is 3 - 4. Division and remainder truncate toward zero
  // (-7/2 = -3, -7%2 = -1). INT_MIN / -1 gives INT_MIN with remainder 0 rather than failing, and
  // 65536 * 65536 = 2^32 wraps to 0.
  const EvalCase cases[] = {
      {"3,4,-", -1, true},
      {"3,-4,+", -1, true},
      {"7,0,/", -1, false},
      {"7,0,%", -1, false},
      {"1,2,3,+", 1, true},  // the bottom of the stack
      {"5", 5, true},
      {"TRUE,FALSE,|", 1, true},
      {"TRUE,FALSE,&", 0, true},
      {"6,3,^", 2, true},
      {"-7,2,/", -3, true},
      {"-7,2,%", -1, true},
      {"2,5,+5", 7, true},  // only the first character makes the operator
      {"1,2,=x", 0, true},
      {"1,,2", 1, true},  // an empty token ends the expression
      {"3,5,<", 1, true},
      {"3,5,>", 0, true},
      {"3,5,!", 1, true},
      {"2,3,4,*,+", 14, true},  // the token order is the evaluation order
      {"_a,1,=", 1, true},
      {"_a,2,=", 0, true},
      {"_a, 1, =", 1, true},  // " =" is an operand: the bottom (_a) is the result
      {"@g,2,+", 42, true},
      {"_big,1,+", INT_MIN, true},  // wraps at 32 bits
      {"-2147483648,-1,/", INT_MIN, true},
      {"-2147483648,-1,%", 0, true},
      {"65536,65536,*", 0, true},
      {"+", -1, false},  // an operator without two operands
      {"5,+", -1, false},
      {"", 0, true},
  };
  // ok starts opposite to the expectation, so each case shows that Evaluate set it.
  for (const EvalCase& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(Evaluate(c.expression, &ok), c.result) << c.expression;
    EXPECT_EQ(ok, c.ok) << c.expression;
  }
}

// Malformed expressions give -1 with ok = 0 and show nothing: the caller decides what to do.
TEST_F(ExpressionTest, MalformedExpressionsFailWithoutAMessage) {
  std::string pending;  // more operands waiting than the stack holds
  for (int i = 0; i < 300; ++i) pending += "1,";
  std::string longRun = "1";  // 4097 tokens, never more than two on the stack
  // Each ",1,+" pushes a value and then adds it back into one, so only the token count, 1 + 2048 *
  // 2 = 4097, passes the limit.
  for (int i = 0; i < 2048; ++i) longRun += ",1,+";
  const std::pair<std::string, const char*> cases[] = {
      {"+", "an operator with no operand"},
      {"5,+", "an operator with one operand"},
      {"1,-,2", "a missing operand before later tokens"},
      {pending, "too many pending operands"},
      {std::string(255, '1') + ",1,+", "a term longer than 254 bytes"},
      {longRun, "more than 4096 terms"},
  };
  for (const auto& [expression, what] : cases) {
    // Reports are cleared before each case, so an empty list shows that this case added no
    // message.
    env.ClearReports();
    bool ok = true;
    EXPECT_EQ(Evaluate(expression, &ok), -1) << what;
    EXPECT_FALSE(ok) << what;
    EXPECT_TRUE(env.Reports().empty()) << what;
  }
}

TEST_F(ExpressionTest, IntegerOperands) {
  // TRUE reads as 1 only in capitals. Text gives its leading integer after spaces (" 12" is 12,
  // "-5x" is -5), and numbers out of range clamp to INT_MAX or INT_MIN. Register names match
  // without regard to case (_A reads _a), but a leading space keeps " _a" from being a name, and
  // it reads 0.
  const std::pair<const char*, int32_t> cases[] = {
      {"TRUE", 1},
      {"true", 0},
      {"FALSE", 0},
      {" 12", 12},
      {"-5x", -5},
      {"\"12\"", 0},
      {" _a", 0},
      {"_a", 1},
      {"_A", 1},
      {"@g", 40},
      {"+7", 7},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"", 0},
      {"abc", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(IntValue(text), value) << text;
}

TEST_F(ExpressionTest, StringOperands) {
  std::string storage;
  // Quotes are stripped, and a lone quote gives empty text. Numbers and text that begins with a
  // two-byte character pass through unchanged. NULL and an unknown Char register give no value at
  // all.
  const std::pair<const char*, const char*> cases[] = {
      {"\"abc\"", "abc"}, {"123", "123"},
      {"_s", "text"},     {"\"", ""},
      {"\"\"", ""},       {"\xB0\xA1xyz", "\xB0\xA1xyz"},  // a two-byte character first: unchanged
  };
  for (const auto& [text, value] : cases) {
    const auto result = StringValue(text, storage);
    ASSERT_TRUE(result.has_value()) << text;
    EXPECT_EQ(*result, value) << text;
  }
  EXPECT_FALSE(StringValue("NULL", storage).has_value());
  EXPECT_FALSE(StringValue("_missing", storage).has_value());
}

TEST_F(ExpressionTest, UndeclaredRegistersReadAsMinusOneWithTheirMessage) {
  // Each undeclared prefix (_, @, :) reads -1 and adds one message, in read order. Each message
  // shows the token between arrow marks.
  EXPECT_EQ(IntValue("_nothing"), -1);
  EXPECT_EQ(IntValue("@nothing"), -1);
  EXPECT_EQ(IntValue(":nothing"), -1);
  const auto reports = env.Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], "→_nothing←未声明为本地Int变量");
  EXPECT_EQ(reports[1], "→@nothing←未声明为全局变量");
  EXPECT_EQ(reports[2], "→:nothing←未声明为系统Int变量");
}

}  // namespace
}  // namespace nivar::script
