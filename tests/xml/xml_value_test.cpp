/*
 * Checks the conversions of XmlValue, which is built here from text, from an integer or as null by
 * default construction. Plain tests cover single facts, while three parameterized suites run
 * tables of text through ToInt32, ToNumber and EqualsText. In the two conversion tables an empty
 * optional marks text that must be refused with a ValueError quoting it. Comparison has no such
 * failure path: a null value simply gives false.
 */
#include "xml/xml_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "base/errors.h"

namespace tomil {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

TEST(XmlValueTest, ToTextGivesTextAsIsAndIntegersInDecimal) {
  EXPECT_EQ(XmlValue::Text("").ToText(), "");
  // The outer spaces and the leading zero must survive, so trimming belongs to the numeric
  // conversions and not to ToText.
  EXPECT_EQ(XmlValue::Text(" Пётр 07 ").ToText(), " Пётр 07 ");
  EXPECT_EQ(XmlValue::Integer(-42).ToText(), "-42");
}

// Null is distinct from empty text: Text("") gives back "", whereas a default-constructed value
// throws even from ToText.
TEST(XmlValueTest, NullFailsEveryConversion) {
  const XmlValue null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_THAT([&] { (void)null.ToText(); }, ThrowsMessage<ValueError>(HasSubstr("missing")));
  EXPECT_THROW((void)null.ToInt32(), ValueError);
  EXPECT_THROW((void)null.ToNumber(), ValueError);
}

struct Int32Case {
  std::string text;
  std::optional<std::int32_t> value;  // none: the conversion fails
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Int32Case. The quotes keep blank inputs visible in test output.
void PrintTo(const Int32Case& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ToInt32Test : public ::testing::TestWithParam<Int32Case> {};

TEST_P(ToInt32Test, ConvertsDecimalIntegersAndRefusesTheRest) {
  const XmlValue value = XmlValue::Text(GetParam().text);
  if (GetParam().value) {
    EXPECT_EQ(value.ToInt32(), *GetParam().value);
  } else {
    // The message must hold the input untrimmed and in quotes: for two spaces, the expected
    // substring is a quote, two spaces and a quote.
    EXPECT_THAT([&] { (void)value.ToInt32(); },
                ThrowsMessage<ValueError>(HasSubstr("\"" + GetParam().text + "\"")));
  }
}

// Both ends of the 32-bit range are paired with the first value beyond them. The minimum is
// written as -2147483647 - 1 because the minus sign is applied after the literal is read, and
// 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Table, ToInt32Test,
    ::testing::Values(Int32Case{"0", 0}, Int32Case{"-5", -5}, Int32Case{"+7", 7},
                      Int32Case{" 12 ", 12}, Int32Case{"\t\r\n3\n", 3}, Int32Case{"007", 7},
                      Int32Case{"2147483647", 2147483647},
                      Int32Case{"-2147483648", -2147483647 - 1}, Int32Case{"2147483648", {}},
                      Int32Case{"-2147483649", {}}, Int32Case{"99999999999999999999", {}},
                      Int32Case{"1.5", {}}, Int32Case{"abc", {}}, Int32Case{"12abc", {}},
                      Int32Case{"", {}}, Int32Case{"  ", {}}, Int32Case{"0x10", {}},
                      Int32Case{"+", {}}, Int32Case{"-", {}}, Int32Case{"+-5", {}},
                      Int32Case{"--5", {}}, Int32Case{"1 2", {}}));

TEST(XmlValueTest, ToInt32TakesAWrittenIntegerAsIs) {
  EXPECT_EQ(XmlValue::Integer(-2147483647 - 1).ToInt32(), -2147483647 - 1);
}

struct NumberCase {
  std::string text;
  std::optional<double> value;  // none: the conversion fails
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ToNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ToNumberTest, ConvertsNumbersAndRefusesTheRest) {
  const XmlValue value = XmlValue::Text(GetParam().text);
  if (GetParam().value) {
    // This is exact equality, which suits the table because 2.5 has an exact binary form. "-0"
    // passes whether the result is 0.0 or -0.0, since the two compare equal.
    EXPECT_EQ(value.ToNumber(), *GetParam().value);
  } else {
    EXPECT_THAT([&] { (void)value.ToNumber(); },
                ThrowsMessage<ValueError>(HasSubstr("\"" + GetParam().text + "\"")));
  }
}

// The selection of placed persons compares x1 with 0 as numbers: every spelling of zero is zero.
INSTANTIATE_TEST_SUITE_P(Table, ToNumberTest,
                         ::testing::Values(NumberCase{"0", 0.0}, NumberCase{"00", 0.0},
                                           NumberCase{"0.0", 0.0}, NumberCase{"-0", 0.0},
                                           NumberCase{" 0 ", 0.0}, NumberCase{"+0", 0.0},
                                           NumberCase{"5", 5.0}, NumberCase{"-2.5", -2.5},
                                           NumberCase{"abc", {}}, NumberCase{"", {}},
                                           NumberCase{"5x", {}}, NumberCase{"+-5", {}}));

struct EqualsCase {
  XmlValue value;
  std::string text;
  bool equal;
};

// IsNull has to be tested first, because ToText throws on null and would break the printing of the
// case. Null is printed without quotes, which sets it apart from the text "null".
void PrintTo(const EqualsCase& c, std::ostream* out) {
  *out << (c.value.IsNull() ? "null" : '"' + c.value.ToText() + '"') << " and \"" << c.text << '"';
}

class EqualsTextTest : public ::testing::TestWithParam<EqualsCase> {};

TEST_P(EqualsTextTest, ComparesBytesExactly) {
  EXPECT_EQ(GetParam().value.EqualsText(GetParam().text), GetParam().equal);
}

// Ids are compared as text: no case folding, no trimming, no numeric reading.
INSTANTIATE_TEST_SUITE_P(
    Table, EqualsTextTest,
    ::testing::Values(
        EqualsCase{XmlValue::Text("7"), "7", true}, EqualsCase{XmlValue::Text("Ёж"), "Ёж", true},
        EqualsCase{XmlValue::Text(""), "", true}, EqualsCase{XmlValue::Text("Ab"), "ab", false},
        EqualsCase{XmlValue::Text("ё"), "Ё", false}, EqualsCase{XmlValue::Text(" 7"), "7", false},
        EqualsCase{XmlValue::Text("7 "), "7", false}, EqualsCase{XmlValue::Text("07"), "7", false},
        EqualsCase{XmlValue::Text("7"), "7.0", false}, EqualsCase{XmlValue::Text("7"), "", false},
        EqualsCase{XmlValue(), "", false}, EqualsCase{XmlValue(), "0", false}));

}  // namespace
}  // namespace tomil
