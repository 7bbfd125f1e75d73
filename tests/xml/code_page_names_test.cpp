// Every name of a code page, in any case, finds that page's own table in libxml2, before libxml2's
// own converters and iconv, on Linux as on Windows; the names of UCS-2 and UTF-16 that only iconv
// knew find libxml2's UTF-16; a name nobody knows finds nothing on either platform.

#include <gtest/gtest.h>
#include <libxml/encoding.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "text/code_page_tables.h"
#include "text/utf8.h"
#include "xml/xml_encoding.h"

namespace tomil::xml_internal {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The UTF-8 text the handler makes of bytes, or "(refused)".
std::string Decode(xmlCharEncodingHandler& handler, const std::string& bytes) {
  std::string out(bytes.size() * 3, '\0');
  int out_size = static_cast<int>(out.size());
  int in_size = static_cast<int>(bytes.size());
  if (handler.input(reinterpret_cast<unsigned char*>(out.data()), &out_size,
                    reinterpret_cast<const unsigned char*>(bytes.data()), &in_size) < 0) {
    return "(refused)";
  }
  out.resize(static_cast<std::size_t>(out_size));
  return out;
}

class CountingListener final : public Windows1251Listener {
 public:
  void Converted(std::size_t count) override { bytes += count; }
  std::size_t bytes = 0;
};

TEST(CodePageNames, EveryNameFindsItsPagesTableWhateverItsCase) {
  UseCodePageTables();
  std::set<xmlCharEncodingInputFunc> converters;
  for (const CodePage& page : kCodePages) {
    const std::vector<std::string> names = NamesOf(page);
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(names[0].c_str());
    ASSERT_NE(handler, nullptr) << names[0];
    // iconv's converters have none of these; libxml2's own would read the page otherwise.
    ASSERT_NE(handler->input, nullptr) << names[0];
    EXPECT_TRUE(converters.insert(handler->input).second) << names[0] << " shares a converter";
    for (const std::string& name : names) {
      for (const std::string& spelled : {name, Lower(name)}) {
        EXPECT_EQ(xmlFindCharEncodingHandler(spelled.c_str()), handler) << spelled;
      }
    }
    std::string bytes;
    std::string expected;
    for (int byte = 1; byte <= 0xFF; ++byte) {
      const char32_t code = byte < 0x80 ? static_cast<char32_t>(byte) : page.upper[byte - 0x80];
      if (code == 0) continue;
      bytes += static_cast<char>(byte);
      AppendUtf8(code, expected);
    }
    // Ours, not libxml2's converter of the same name: ours tell the listener what they read.
    CountingListener counted;
    {
      const ListenToWindows1251 listening(counted);
      EXPECT_EQ(Decode(*handler, bytes), expected) << names[0];
    }
    EXPECT_EQ(counted.bytes, bytes.size()) << names[0];
  }
}

TEST(CodePageNames, AnUndefinedByteIsRefused) {
  UseCodePageTables();
  xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler("cp1251");
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(Decode(*handler, "ab\x98"), "(refused)");
}

TEST(CodePageNames, UcsTwoAndUtf16NamesFindLibxml2sUtf16) {
  UseCodePageTables();
  for (const char* name :
       {"UCS-2", "ucs2", "UCS-2LE", "unicode", "CSUNICODE", "UnicodeLittle", "UTF16LE"}) {
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(name);
    ASSERT_NE(handler, nullptr) << name;
    EXPECT_STREQ(handler->name, "UTF-16LE") << name;
  }
  for (const char* name : {"UCS-2BE", "UnicodeBig", "utf16be"}) {
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(name);
    ASSERT_NE(handler, nullptr) << name;
    EXPECT_STREQ(handler->name, "UTF-16BE") << name;
  }
}

TEST(CodePageNames, ANameNobodyKnowsFindsNothing) {
  UseCodePageTables();
  EXPECT_EQ(xmlFindCharEncodingHandler("x-nonsense"), nullptr);
}

}  // namespace
}  // namespace tomil::xml_internal
