// Filling a message's placeholders, and reading the compiled Russian catalogue as the Windows
// programs read it.

#include "base/translation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "base/mo_catalogue.h"

namespace tomil {
namespace {

TEST(FormatTest, FillsPlaceholdersInTurnOrByNumber) {
  const std::string path = "data/дерево.xml";
  const std::size_t position = 12;
  struct Case {
    std::string got;
    std::string expected;
  };
  // In the position case, 12, 40 and 30 fill the three %d in turn, while %% gives one percent sign
  // and takes no value.
  const Case cases[] = {
      {Format("cannot read %s: %s", path, "gone"), "cannot read data/дерево.xml: gone"},
      {Format("%2$s, then %1$s", "first", "second"), "second, then first"},
      {Format("%1$s and %1$s again", "x"), "x and x again"},
      {Format("position %d of %d (%d %%)", position, std::uint64_t{40}, 30),
       "position 12 of 40 (30 %)"},
      {Format("%d below zero", -7), "-7 below zero"},
      {Format("%zu and %lu", std::size_t{1}, 2UL), "1 and 2"},
      {Format("no placeholder"), "no placeholder"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(FormatTest, PlaceholderWithoutItsValueStaysAsWritten) {
  // A faulty catalogue shows in the message instead of reading past the values.
  EXPECT_EQ(Format("%s and %s", "one"), "one and %s");
  EXPECT_EQ(Format("%3$s", "one"), "%3$s");
  // In printf "% d" is a conversion with a space flag; here it stays as text and must not use up
  // "ok", which belongs to %s.
  EXPECT_EQ(Format("50 % done, %s", "ok"), "50 % done, ok");
  EXPECT_EQ(Format("ends with %", "x"), "ends with %");
}

// The last two digits decide before the last one: 21 ends in 1 and takes form 0, but 111 % 100 is
// 11, so it takes form 2. Likewise 22 takes form 1 and 12 form 2.
TEST(RussianPluralTest, ChoosesTheFormByTheLastTwoDigits) {
  const struct {
    std::uint64_t n;
    unsigned form;
  } cases[] = {{1, 0}, {21, 0}, {101, 0}, {2, 1},  {4, 1},  {22, 1},  {104, 1}, {0, 2},
               {5, 2}, {11, 2}, {12, 2},  {14, 2}, {20, 2}, {111, 2}, {25, 2},  {112, 2}};
  for (const auto& c : cases) EXPECT_EQ(RussianPluralForm(c.n), c.form) << c.n;
}

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened yields an
// empty string, which the tests' own assertions then report.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RussianCatalogueTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each reads the file afresh.
  const std::string bytes_ =
      ReadBytes(TOMIL_BINARY_DIR "/share/locale/ru/LC_MESSAGES/tomilconv.mo");
};

TEST_F(RussianCatalogueTest, FindsMessagesAndPluralFormsByTheRussianRule) {
  const MoCatalogue catalogue(bytes_);
  ASSERT_FALSE(catalogue.Empty()) << "the build makes the catalogue";
  EXPECT_STREQ(catalogue.Find("usage error: %s (see tomilconv-cli --help)"),
               "ошибка в командной строке: %s (см. tomilconv-cli --help)");
  EXPECT_EQ(catalogue.Find("a message no catalogue holds"), nullptr);
  EXPECT_EQ(catalogue.Find(""), nullptr) << "the header is no translation";
  // The counts 1, 3 and 11 reach forms 0, 1 and 2 in that order.
  EXPECT_STREQ(catalogue.FindPlural("%s file", "%s files", 1), "%s файл");
  EXPECT_STREQ(catalogue.FindPlural("%s file", "%s files", 3), "%s файла");
  EXPECT_STREQ(catalogue.FindPlural("%s file", "%s files", 11), "%s файлов");
  // The singular alone is not enough: the plural must match too.
  EXPECT_EQ(catalogue.FindPlural("%s file", "no such plural", 1), nullptr);
}

TEST_F(RussianCatalogueTest, DeclaresThePluralRuleTheReaderApplies) {
  // RussianPluralForm is this rule; a catalogue that declares another would be read wrongly.
  EXPECT_EQ(MoCatalogue(bytes_).PluralForms(),
            "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
            "n%100>=20) ? 1 : 2);");
}

TEST_F(RussianCatalogueTest, DamagedCatalogueTranslatesNothing) {
  // A .mo header takes 28 bytes, so this check keeps the indexed writes below inside the string
  // and makes the 20-byte cut end within the header.
  ASSERT_GT(bytes_.size(), 28u);
  std::string wrong_magic = bytes_;
  wrong_magic[0] = 'X';
  std::string offset_outside = bytes_;
  // Bytes 12 to 15 hold the offset of the table of original strings. Four equal bytes read as
  // 0x7f7f7f7f in either byte order, an offset far beyond the end of the file.
  offset_outside[12] = offset_outside[13] = offset_outside[14] = offset_outside[15] = '\x7f';
  for (const std::string& damaged :
       {bytes_.substr(0, 20), bytes_.substr(0, bytes_.size() / 2), wrong_magic, offset_outside}) {
    EXPECT_TRUE(MoCatalogue(damaged).Empty());
  }
}

}  // namespace
}  // namespace tomil
