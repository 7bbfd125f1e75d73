// The built window program, started as a user starts it: it converts by itself and ends with
// status 0, whether its export is given relative to its folder or absolute.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <string>

#include "testing/family_export.h"
#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using testing::ScratchDir;

constexpr int kTimeoutMs = 60000;

// Runs the window program from the folder given and expects it to end by itself with status 0.
void Convert(const std::filesystem::path& folder, const std::string& program,
             const std::string& argument) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  process.start(QString::fromStdString(program), {QString::fromStdString(argument)});

  ASSERT_TRUE(process.waitForFinished(kTimeoutMs)) << process.errorString().toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

TEST(WindowProgramTest, ConvertsItsFirstArgumentAndEndsByItself) {
  // A relative first argument is relative to the folder above the program's own, so the program is
  // installed into a layout of its own: bin/tomilconv beside data/. An absolute one (a file dropped
  // on the program, a desktop entry's %f) is the export wherever it is; the program is started
  // from another folder then, so that neither folder could stand in for it.
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "bin");
  std::filesystem::copy_file(TOMIL_WINDOW_PATH, dir.Path() / "bin" / "tomilconv");
  const ScratchDir elsewhere;
  for (const std::string& argument :
       {std::string("data/family.xml"), dir.File("data/family.xml")}) {
    SCOPED_TRACE(argument);
    std::filesystem::remove_all(dir.Path() / "data");
    dir.Write("data/family.xml", testing::FamilyExport());
    std::filesystem::create_directories(dir.Path() / "data" / "temp");
    const bool absolute = argument.starts_with('/');

    Convert(absolute ? elsewhere.Path() : dir.Path(), dir.File("bin/tomilconv"), argument);

    for (const char* name : {"1.xml", "2.xml", "3.xml", "family.xml"}) {
      EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "temp" / name)) << name;
    }
    EXPECT_NE(testing::ReadFile(dir.Path() / "data" / "temp" / "family.xml").find("<r id=\"3\""),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tomil
