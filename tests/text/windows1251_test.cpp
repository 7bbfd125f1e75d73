#include "text/windows1251.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace tomil {
namespace {

struct FitCase {
  std::string_view label;
  std::string_view text;
  bool fits;
};

class FitsWindows1251Test : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitsWindows1251Test, TellsWhetherEveryCharacterHasAPlace) {
  EXPECT_EQ(FitsWindows1251(GetParam().text), GetParam().fits) << GetParam().label;
}

// The upper half of the code page is full of near misses: Latin-1 letters it lacks, signs it has
// in odd places (numero, euro, guillemets), and the Cyrillic Yo outside the main alphabet block.
INSTANTIATE_TEST_SUITE_P(
    Table, FitsWindows1251Test,
    ::testing::Values(FitCase{"empty", "", true}, FitCase{"ASCII", "Pers x1 <&>\"'\t\r\n", true},
                      FitCase{"Cyrillic alphabet",
                              "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя",
                              true},
                      FitCase{"Yo", "Ёё", true}, FitCase{"numero sign", "№12", true},
                      FitCase{"euro sign", "€", true}, FitCase{"guillemets", "«имя»", true},
                      FitCase{"Ukrainian and Belarusian letters", "ЄєІіЇїЎў", true},
                      FitCase{"Latin-1 letter the code page lacks", "é", false},
                      FitCase{"CJK ideograph", "中", false},
                      FitCase{"CJK after fitting text", "имя中", false},
                      FitCase{"emoji", "\U0001F600", false},
                      FitCase{"emoji between ASCII", "a\U0001F600b", false},
                      // Ill-formed bytes hold no character, even where a lenient reading would
                      // find one the code page has (here U+0410 and U+0010).
                      FitCase{"overlong form of a letter", "\xE0\x90\x90", false},
                      FitCase{"sequence cut short at the end", "a\xD0", false},
                      FitCase{"surrogate", "\xED\xA0\x80", false}),
    [](const auto& param_info) {
      std::string name;
      for (char c : param_info.param.label)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace tomil
