#include "app/run_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct RunPathsCase {
  const char* program;
  const char* argument;
  const char* source;
  const char* summary;
  const char* output;
};

void ExpectRunPaths(const RunPathsCase& row, PathStyle style) {
  SCOPED_TRACE(std::string("program ") + row.program + ", argument '" + row.argument + "'");
  const RunPaths paths = ResolveRunPaths(row.program, row.argument, style);
  EXPECT_EQ(paths.SourcePath, row.source);
  EXPECT_EQ(paths.SummaryPath, row.summary);
  EXPECT_EQ(paths.OutputDir, row.output);
}

TEST(ResolveRunPathsTest, WindowsPaths) {
  const RunPathsCase rows[] = {
      {R"(C:\A\B\prog.exe)", R"(data\family.xml)", R"(C:\A\data\family.xml)",
       R"(C:\A\data\temp\family.xml)", R"(C:\A\data\temp\)"},
      {R"(C:\A\B\prog.exe)", "family.xml", R"(C:\A\family.xml)", R"(C:\A\temp\family.xml)",
       R"(C:\A\temp\)"},
      // No argument: the source is the base folder itself, which the pass fails to open.
      {R"(C:\A\B\prog.exe)", "", R"(C:\A\)", R"(C:\A\temp\)", R"(C:\A\temp\)"},
      // One folder below the root, and in the root: the base folder is the root in both.
      {R"(C:\A\prog.exe)", "family.xml", R"(C:\family.xml)", R"(C:\temp\family.xml)",
       R"(C:\temp\)"},
      {R"(C:\prog.exe)", "family.xml", R"(C:\family.xml)", R"(C:\temp\family.xml)", R"(C:\temp\)"},
      // A forward slash separates folders in the argument as a backslash does, as Windows reads it.
      {R"(C:\A\B\prog.exe)", "data/family.xml", R"(C:\A\data\family.xml)",
       R"(C:\A\data\temp\family.xml)", R"(C:\A\data\temp\)"},
      // An absolute argument is the source as it is: from a drive's root, with either separator,
      // or a network path.
      {R"(C:\A\B\prog.exe)", R"(D:\x.xml)", R"(D:\x.xml)", R"(D:\temp\x.xml)", R"(D:\temp\)"},
      {R"(C:\A\B\prog.exe)", "d:/Мои документы/x.xml", R"(d:\Мои документы\x.xml)",
       R"(d:\Мои документы\temp\x.xml)", R"(d:\Мои документы\temp\)"},
      {R"(C:\A\B\prog.exe)", R"(\\server\share\x.xml)", R"(\\server\share\x.xml)",
       R"(\\server\share\temp\x.xml)", R"(\\server\share\temp\)"},
      {R"(C:\A\B\prog.exe)", "//server/share/x.xml", R"(\\server\share\x.xml)",
       R"(\\server\share\temp\x.xml)", R"(\\server\share\temp\)"},
      // A drive without its root names the drive's current folder, which no base folder can
      // precede: taken as it is, the output folder beside it on that drive.
      {R"(C:\A\B\prog.exe)", "D:x.xml", "D:x.xml", R"(D:temp\x.xml)", R"(D:temp\)"},
      // A single leading separator is no drive and no network path: appended like any other
      // argument (the system reads the doubled separator as one).
      {R"(C:\A\B\prog.exe)", R"(\x.xml)", R"(C:\A\\x.xml)", R"(C:\A\\temp\x.xml)",
       R"(C:\A\\temp\)"},
      // Only a letter names a drive.
      {R"(C:\A\B\prog.exe)", "1:x.xml", R"(C:\A\1:x.xml)", R"(C:\A\1:temp\x.xml)",
       R"(C:\A\1:temp\)"},
      // The base folder is cut at a forward slash too, although folder parts never are.
      {R"(C:\A/B\prog.exe)", "family.xml", R"(C:\A/family.xml)", R"(C:\temp\A/family.xml)",
       R"(C:\temp\)"},
      // A drive colon alone leaves no base folder.
      {"C:prog.exe", "family.xml", "family.xml", R"(temp\family.xml)", R"(temp\)"},
      {"prog.exe", "family.xml", "family.xml", R"(temp\family.xml)", R"(temp\)"},
      // The only way to an empty source path: no base folder and no argument.
      {"prog.exe", "", "", R"(temp\)", R"(temp\)"},
  };
  for (const RunPathsCase& row : rows) {
    ExpectRunPaths(row, PathStyle::Windows);
  }
}

TEST(ResolveRunPathsTest, PosixPaths) {
  const RunPathsCase rows[] = {
      {"/A/B/prog", "data/family.xml", "/A/data/family.xml", "/A/data/temp/family.xml",
       "/A/data/temp/"},
      {"/A/B/prog", "family.xml", "/A/family.xml", "/A/temp/family.xml", "/A/temp/"},
      {"/A/B/prog", "", "/A/", "/A/temp/", "/A/temp/"},
      {"/A/prog", "family.xml", "/family.xml", "/temp/family.xml", "/temp/"},
      {"/prog", "family.xml", "/family.xml", "/temp/family.xml", "/temp/"},
      {"/prog", "", "/", "/temp/", "/temp/"},
      // Neither a backslash nor a colon splits a POSIX path.
      {"/A/B/prog", R"(data\family.xml)", R"(/A/data\family.xml)", R"(/A/temp/data\family.xml)",
       "/A/temp/"},
      {"/A/B/prog", "D:x.xml", "/A/D:x.xml", "/A/temp/D:x.xml", "/A/temp/"},
      // An absolute argument is the source as it is.
      {"/A/B/prog", "/x.xml", "/x.xml", "/temp/x.xml", "/temp/"},
      {"/A/B/prog", "/home/анна/Загрузки/x.xml", "/home/анна/Загрузки/x.xml",
       "/home/анна/Загрузки/temp/x.xml", "/home/анна/Загрузки/temp/"},
      {"/A/B/prog", "//srv/x.xml", "//srv/x.xml", "//srv/temp/x.xml", "//srv/temp/"},
      {"prog", "/x.xml", "/x.xml", "/temp/x.xml", "/temp/"},
      {"prog", "family.xml", "family.xml", "temp/family.xml", "temp/"},
      {"prog", "", "", "temp/", "temp/"},
  };
  for (const RunPathsCase& row : rows) {
    ExpectRunPaths(row, PathStyle::Posix);
  }
}

TEST(PathPartsTest, SplitAtTheLastDelimiterOfTheStyle) {
  struct Case {
    PathStyle style;
    const char* path;
    const char* folder;
    const char* file;
  };
  const Case rows[] = {
      {PathStyle::Windows, R"(C:\A\x.xml)", R"(C:\A\)", "x.xml"},
      {PathStyle::Windows, "C:x.xml", "C:", "x.xml"},
      {PathStyle::Windows, R"(C:\A\)", R"(C:\A\)", ""},
      {PathStyle::Windows, "a/b.xml", "", "a/b.xml"},
      {PathStyle::Windows, "", "", ""},
      {PathStyle::Posix, "/A/x.xml", "/A/", "x.xml"},
      {PathStyle::Posix, R"(a\b:c.xml)", "", R"(a\b:c.xml)"},
      {PathStyle::Posix, "/", "/", ""},
  };
  for (const Case& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FolderPart(row.path, row.style), row.folder);
    EXPECT_EQ(FileNamePart(row.path, row.style), row.file);
  }
}

TEST(SelectPlacedTest, OnForExactlyTwoArguments) {
  EXPECT_FALSE(SelectPlaced(0));
  EXPECT_FALSE(SelectPlaced(1));
  EXPECT_TRUE(SelectPlaced(2));
  EXPECT_FALSE(SelectPlaced(3));
}

TEST(ProgramArgumentsTest, DropsTheProgramNameAndEmptyArguments) {
  const std::array<const char*, 1> alone = {"prog"};
  EXPECT_THAT(ProgramArguments(1, alone.data()), IsEmpty());

  const std::array<const char*, 3> onlyEmpty = {"prog", "", ""};
  EXPECT_THAT(ProgramArguments(3, onlyEmpty.data()), IsEmpty());

  const std::array<const char*, 5> mixed = {"prog", "", "data/family.xml", "", "x"};
  EXPECT_THAT(ProgramArguments(5, mixed.data()), ElementsAre("data/family.xml", "x"));

  // The shell has split the line already; an argument with a blank stays whole.
  const std::array<const char*, 2> blank = {"prog", "my tree.xml"};
  EXPECT_THAT(ProgramArguments(2, blank.data()), ElementsAre("my tree.xml"));
}

TEST(SplitWindowsCommandLineTest, Items) {
  struct Case {
    const char* line;
    std::vector<std::string> items;
  };
  const Case rows[] = {
      {"", {}},
      {"   ", {}},
      {"prog.exe", {"prog.exe"}},
      {"  prog.exe  family.xml  ", {"prog.exe", "family.xml"}},
      // Unquoted blanks split a path.
      {"prog.exe my tree.xml", {"prog.exe", "my", "tree.xml"}},
      {R"(prog.exe "my tree.xml")", {"prog.exe", "my tree.xml"}},
      {R"("C:\Program Files\prog.exe" data\family.xml)",
       {R"(C:\Program Files\prog.exe)", R"(data\family.xml)"}},
      // Tabs and line ends separate like blanks.
      {"prog.exe\tone\t\ttwo\r\n", {"prog.exe", "one", "two"}},
      // A quoted stretch may sit anywhere in an item and glues to its neighbours.
      {R"(prog.exe a"b c"d)", {"prog.exe", "ab cd"}},
      {R"(prog.exe a""b)", {"prog.exe", "ab"}},
      {R"(prog.exe "a"b"c")", {"prog.exe", "abc"}},
      // An open quote runs to the end of the line.
      {R"(prog.exe "my tree.xml)", {"prog.exe", "my tree.xml"}},
      // A quoted blank is an item of its own.
      {R"(prog.exe " ")", {"prog.exe", " "}},
      // Empty quoted items are no items, wherever they stand.
      {R"(prog.exe "" family.xml)", {"prog.exe", "family.xml"}},
      {R"(prog.exe family.xml "")", {"prog.exe", "family.xml"}},
      {R"(prog.exe """" "" x)", {"prog.exe", "x"}},
      {R"(prog.exe ""x)", {"prog.exe", "x"}},
      {R"(prog.exe x ")", {"prog.exe", "x"}},
      {R"("" prog.exe)", {"prog.exe"}},
      // Bytes above 127 are ordinary characters, not separators.
      {"prog.exe дерево.xml", {"prog.exe", "дерево.xml"}},
  };
  for (const Case& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(SplitWindowsCommandLine(row.line), row.items);
  }
}

TEST(SplitWindowsCommandLineTest, UnquotedPathWithBlankSelectsPlacedPersons) {
  const std::vector<std::string> items = SplitWindowsCommandLine("prog.exe my tree.xml");
  ASSERT_EQ(items.size(), 3U);
  EXPECT_TRUE(SelectPlaced(items.size() - 1));
  EXPECT_EQ(ResolveRunPaths(R"(C:\A\B\prog.exe)", items[1], PathStyle::Windows).SourcePath,
            R"(C:\A\my)");
}

// The files that exist, as the tests see them: only the second argument's resolved path is asked.
TEST(ExportArgumentsTest, SeveralWhereTheSecondNamesAFileElseTheFirstAlone) {
  const std::set<std::string> files = {R"(D:\exports\b.xml)", R"(C:\A\data\b.xml)"};
  const auto names_file = [&files](const std::string& path) { return files.contains(path); };
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> exports;
  } rows[] = {
      {{}, {""}},
      {{"data\\a.xml"}, {"data\\a.xml"}},
      // Dropped together: absolute paths, each an export; a relative second one is read as the
      // first is, from the base folder.
      {{R"(D:\exports\a.xml)", R"(D:\exports\b.xml)"},
       {R"(D:\exports\a.xml)", R"(D:\exports\b.xml)"}},
      {{"data\\a.xml", "data/b.xml", "c.xml"}, {"data\\a.xml", "data/b.xml", "c.xml"}},
      // A second argument that names no file selects placed persons, as described; a third
      // argument does not make the second one a file.
      {{"data\\a.xml", "placed"}, {"data\\a.xml"}},
      {{"data\\a.xml", "x", R"(D:\exports\b.xml)"}, {"data\\a.xml"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ExportArguments(R"(C:\A\B\prog.exe)", row.arguments, names_file, PathStyle::Windows),
              row.exports)
        << ::testing::PrintToString(row.arguments);
  }
}

TEST(ExportArgumentsTest, ASecondArgumentNamesAFileWhenSomethingOtherThanAFolderIsThere) {
  const testing::ScratchDir dir;
  dir.Write("data/a.xml", "x");
  std::filesystem::create_directories(dir.Path() / "data" / "folder");
  EXPECT_TRUE(NamesExistingFile(dir.File("data/a.xml")));
  EXPECT_FALSE(NamesExistingFile(dir.File("data/folder")));
  EXPECT_FALSE(NamesExistingFile(dir.File("data/missing.xml")));
}

TEST(ChooserStartFolderTest, TheDataFolderBesideTheProgramsFolderElseTheDocuments) {
  const std::set<std::string> folders = {R"(C:\Tomil\data)", "/opt/tomil/data"};
  const auto is_folder = [&folders](const std::string& path) { return folders.contains(path); };
  const struct {
    const char* program;
    PathStyle style;
    const char* start;
  } rows[] = {
      {R"(C:\Tomil\bin\tomilconv.exe)", PathStyle::Windows, R"(C:\Tomil\data)"},
      {"/opt/tomil/bin/tomilconv", PathStyle::Posix, "/opt/tomil/data"},
      // No data folder there, or no program folder at all: the documents.
      {R"(C:\Other\bin\tomilconv.exe)", PathStyle::Windows, "documents"},
      {"/usr/bin/tomilconv", PathStyle::Posix, "documents"},
      {"tomilconv", PathStyle::Posix, "documents"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ChooserStartFolder(row.program, "documents", is_folder, row.style), row.start)
        << row.program;
  }
}

TEST(ProgramPathTest, NamesTheRunningProgramFile) {
  const std::filesystem::path path = PathFromUtf8(ProgramPath());
  EXPECT_TRUE(path.is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_EQ(path.stem(), "tomil_run_paths_tests") << path;
}

}  // namespace
}  // namespace tomil
