// The names Windows cannot take for a file: refused with a reason before anything is created.

#include "platform/windows_file_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tomil {
namespace {

using ::testing::HasSubstr;

struct NameCase {
  std::string_view name;
  std::string_view reason;  // a part of the reason, or empty when the name is fine
};

class WindowsFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(WindowsFileNameTest, RefusesWhatWindowsCannotTakeAndNothingElse) {
  const std::string problem = WindowsFileNameProblem(GetParam().name);
  if (GetParam().reason.empty()) {
    EXPECT_EQ(problem, "") << GetParam().name;
  } else {
    EXPECT_THAT(problem, HasSubstr(GetParam().reason)) << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsFileNameTest,
    ::testing::Values(
        NameCase{"7.xml", ""}, NameCase{"p_фото 1.jpg", ""}, NameCase{".xml", ""},
        NameCase{"CONSOLE.xml", ""}, NameCase{"p_CON", ""}, NameCase{"a..b", ""},
        NameCase{"a/b.xml", "path delimiter"}, NameCase{"a\\b.xml", "path delimiter"},
        NameCase{"c:d.xml", "':'"}, NameCase{"a*.xml", "'*'"}, NameCase{"a?.xml", "'?'"},
        NameCase{"a\"b.xml", "'\"'"}, NameCase{"<a>.xml", "'<'"}, NameCase{"a|b.xml", "'|'"},
        NameCase{"a\tb.xml", "control character"}, NameCase{"CON.xml", "device"},
        NameCase{"nul.xml", "device"}, NameCase{"Aux", "device"}, NameCase{"PRN .xml", "device"},
        NameCase{"com1.xml", "device"}, NameCase{"LPT9.tar.gz", "device"},
        NameCase{"CONIN$", "device"}, NameCase{"conout$.xml", "device"},
        NameCase{"CONIN$ .txt", "device"}, NameCase{"CONIN.xml", ""}, NameCase{"CONOUT$1.xml", ""},
        NameCase{"p_photo.", "dot or a blank"}, NameCase{"p_photo ", "dot or a blank"}));

// Windows takes the superscript digits ¹ ² ³ for digits in COM and LPT names, and its
// documentation reserves COM0 and LPT0 as well; other numbers and other superscripts are names.
INSTANTIATE_TEST_SUITE_P(
    NumberedDevices, WindowsFileNameTest,
    ::testing::Values(NameCase{"COM¹", "device"}, NameCase{"com².xml", "device"},
                      NameCase{"Com³ .xml", "device"}, NameCase{"LPT¹", "device"},
                      NameCase{"lpt².tar.gz", "device"}, NameCase{"LPT³  .jpg", "device"},
                      NameCase{"COM0.xml", "device"}, NameCase{"lpt0", "device"},
                      NameCase{"COM10.xml", ""}, NameCase{"COM¹0.xml", ""},
                      NameCase{"COM⁴.xml", ""}, NameCase{"COM⁰", ""}, NameCase{"LPT½.xml", ""},
                      NameCase{"COM", ""}, NameCase{"p_COM¹", ""}, NameCase{"COM¹x.xml", ""}));

}  // namespace
}  // namespace tomil
