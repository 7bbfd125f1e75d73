// Both programs carry the version record that Windows shows in a file's properties: file version
// 1.2.2.0, product version 1.0.0.0, Russian with code page 1251, and no text.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "text/wide_text.h"

namespace tomil {
namespace {

// Loads a program file's version resource into one buffer and checks its fixed numbers, its
// language pair and its strings there. The pointers that the queries hand back point into that
// buffer, so the record must outlive them. The test runs once for each program path in the
// instantiation below.
class VersionRecordTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The program's whole version record; empty when it has none.
  static std::vector<char> RecordOf(const std::wstring& program) {
    DWORD ignored = 0;
    std::vector<char> record(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    // A failed read gives the same empty result as a missing record, so the caller has one case to
    // check.
    if (!record.empty() && !GetFileVersionInfoW(program.c_str(), 0,
                                                static_cast<DWORD>(record.size()), record.data())) {
      record.clear();
    }
    return record;
  }
};

TEST_P(VersionRecordTest, HoldsTheVersionsAndTheLanguageAndNoText) {
  std::vector<char> record = RecordOf(Widen(GetParam()));
  ASSERT_FALSE(record.empty()) << GetParam();

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  // MAKELONG takes the low word first: MAKELONG(2, 1) is 0x00010002, major 1 above minor 2.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(2, 1));  // 1.2
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 2));  // .2.0
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &size));
  // Four bytes are exactly one pair of WORDs, so both reads below stay in bounds and no second
  // language is listed.
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(translation[0], 0x0419);  // Russian
  EXPECT_EQ(translation[1], 1251);

  for (const wchar_t* field : {L"CompanyName", L"FileDescription", L"FileVersion", L"ProductName",
                               L"ProductVersion", L"OriginalFilename"}) {
    wchar_t* text = nullptr;
    // The block is named by language and code page in hexadecimal: 04E3 is 1251.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041904E3\\") + field;
    // An absent field passes just as an empty one does.
    if (VerQueryValueW(record.data(), key.c_str(), reinterpret_cast<void**>(&text), &size)) {
      // The size counts the closing null, which is left out; at 0 the unsigned subtraction would
      // wrap.
      EXPECT_EQ(std::wstring(text, size == 0 ? 0 : size - 1), L"") << Narrow(field);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionRecordTest,
                         ::testing::Values(TOMIL_WINDOW_PATH, TOMIL_CLI_PATH),
                         [](const auto& test) {
                           return test.index == 0 ? std::string("Window") : std::string("Cli");
                         });

}  // namespace
}  // namespace tomil
