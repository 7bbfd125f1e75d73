// The built window program, started as a user starts it: it converts by itself and ends with
// status 0.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>

#include "testing/scratch_dir.h"

namespace tomil {
namespace {

using testing::ScratchDir;

constexpr int kTimeoutMs = 60000;

constexpr std::string_view kSource = R"(<?xml version="1.0" encoding="UTF-8"?>
<tomilrecord date="2024-05-01">
  <tree file="family.tre" root="1"/>
  <Pers>
    <p id="1" x1="10"><name>Анна</name><spouse id="2"><child id="3"/></spouse></p>
    <p id="2"><name>Борис</name><spouse id="1"><child id="3"/></spouse></p>
    <p id="3" x1="5"><name>Клара</name><father id="2"/><mother id="1"/></p>
  </Pers>
</tomilrecord>
)";

TEST(WindowProgramTest, ConvertsItsFirstArgumentAndEndsByItself) {
  // The first argument is relative to the folder above the program's own, so the program is
  // installed into a layout of its own: bin/tomilconv beside data/.
  ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "bin");
  std::filesystem::copy_file(TOMIL_WINDOW_PATH, dir.Path() / "bin" / "tomilconv");
  dir.Write("data/family.xml", kSource);
  std::filesystem::create_directories(dir.Path() / "data" / "temp");

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
  program.start(QString::fromStdString(dir.File("bin/tomilconv")), {"data/family.xml"});

  ASSERT_TRUE(program.waitForFinished(kTimeoutMs)) << program.errorString().toStdString();
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  for (const char* name : {"1.xml", "2.xml", "3.xml", "family.xml"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "temp" / name)) << name;
  }
  EXPECT_NE(testing::ReadFile(dir.Path() / "data" / "temp" / "family.xml").find("<r id=\"3\""),
            std::string::npos);
}

}  // namespace
}  // namespace tomil
