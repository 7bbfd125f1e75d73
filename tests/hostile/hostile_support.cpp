#include "hostile/hostile_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "base/errors.h"
#include "base/utf8_path.h"
#include "convert/convert_tree.h"
#include "output/own_files.h"
#include "xml/xml_document.h"

extern char** environ;

namespace tomil::testing {
namespace {

namespace fs = std::filesystem;

class QuietListener : public PassListener {
 public:
  void PersonStarted(std::size_t, std::size_t) override {}
  void BusyChanged(bool) override {}
  void Finished() override {}
};

std::string Describe(const fs::directory_entry& entry) {
  if (entry.is_directory()) return "folder";
  const auto stamp = entry.last_write_time().time_since_epoch().count();
  return "file " + std::to_string(entry.file_size()) + " " + std::to_string(stamp);
}

}  // namespace

std::optional<std::string> Convert(const RunPaths& paths, bool select_placed, Env& env) {
  ConversionState state;
  state.SourcePath = paths.source.string();
  state.OutputDir = paths.output.string() + "/";
  state.SummaryPath = state.OutputDir + paths.source.filename().string();
  state.SelectPlaced = select_placed;
  QuietListener listener;
  try {
    ConvertTree(state, {.Listener = &listener, .System = &env});
  } catch (const Error& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

TreePicture PictureTree(const fs::path& root) {
  TreePicture picture;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    picture[fs::relative(entry.path(), root).string()] = Describe(entry);
  }
  return picture;
}

std::vector<std::string> ChangedOutside(const TreePicture& before, const TreePicture& after,
                                        const std::string& allowed) {
  auto inside = [&](const std::string& path) {
    return path == allowed || path.starts_with(allowed + "/");
  };
  std::vector<std::string> changed;
  for (const auto& [path, description] : after) {
    auto earlier = before.find(path);
    if (!inside(path) && (earlier == before.end() || earlier->second != description)) {
      changed.push_back(path);
    }
  }
  for (const auto& [path, description] : before) {
    if (!inside(path) && !after.contains(path)) changed.push_back(path + " (removed)");
  }
  return changed;
}

std::vector<std::string> LeftTemporaries(const fs::path& folder) {
  std::vector<std::string> left;
  for (const std::string& name : FileNames(folder)) {
    if (name.starts_with(".tomilconv-") && name.ends_with(".tmp")) left.push_back(name);
  }
  return left;
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (!IsRecordName(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

::testing::AssertionResult IsWellFormedXml(const fs::path& file) {
  XmlDocument document;
  try {
    document.OpenFile(Utf8FromPath(file));
  } catch (const XmlError& error) {
    return ::testing::AssertionFailure() << error.what();
  }
  return ::testing::AssertionSuccess();
}

void ExpectCleanOutput(const fs::path& output) {
  EXPECT_EQ(LeftTemporaries(output), std::vector<std::string>()) << "in " << output;
  for (const std::string& name : FileNames(output)) {
    if (name.starts_with("p_") || !fs::is_regular_file(output / name)) continue;
    EXPECT_TRUE(IsWellFormedXml(output / name)) << name << " is not a well-formed document";
  }
}

CliProcess StartCli(const std::vector<std::string>& arguments, const fs::path& folder) {
  CliProcess process;
  static int started = 0;
  process.errors = fs::temp_directory_path() / ("tomil-cli-stderr-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(++started) + ".txt");
  std::vector<std::string> words{TOMIL_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, process.errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (::posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    process.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return process;
}

CliOutcome WaitForCli(const CliProcess& process) {
  CliOutcome outcome;
  int status = 0;
  rusage usage{};
  if (process.pid < 0 || ::wait4(process.pid, &status, 0, &usage) != process.pid) return outcome;
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.peak_kilobytes = usage.ru_maxrss;
  outcome.errors = ReadFile(process.errors);
  fs::remove(process.errors);
  return outcome;
}

}  // namespace tomil::testing
