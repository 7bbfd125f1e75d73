#pragma once

// Shared ground for the conversion tests: a source written from text into a scratch folder with
// its "temp" output folder, the pass run with a listener that records what it was told, and the
// outputs read back as UTF-8 text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "convert/conversion_state.h"
#include "convert/convert_tree.h"
#include "convert/output_jobs.h"
#include "convert/pass.h"
#include "convert/pass_listener.h"
#include "output/atomic_file.h"
#include "output/output_record.h"
#include "output/own_files.h"
#include "testing/scratch_dir.h"
#include "text/utf8.h"
#include "text/windows1251.h"
#include "xml/xml_document.h"
#include "xml/xml_node.h"
#include "xml/xml_node_list.h"
#include "xml/xml_output.h"

namespace tomil::testing {

// Every document the converter writes starts with this line.
inline constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";

// What the pass told its program, in order: "person 0/3", "busy on", "busy off", "finished".
class RecordingListener : public PassListener {
 public:
  void PersonStarted(std::size_t position, std::size_t count) override {
    events.push_back("person " + std::to_string(position) + "/" + std::to_string(count));
  }
  void BusyChanged(bool busy) override { events.push_back(busy ? "busy on" : "busy off"); }
  void Finished() override { events.push_back("finished"); }
  void FileClash(const std::string& message) override { clashes.push_back(message); }

  std::vector<std::string> events;
  std::vector<std::string> clashes;  // kept apart: most tests expect none
};

// The real file system, which counts the files it creates, notes the name of every output file put
// in place (in order; not the run's record, which has tests of its own) and refuses to put in
// place a file of the name in refused.
class RecordingFileSystem : public Env {
 public:
  int CreateExclusive(const Folder& folder, const std::string& name) override {
    ++created;
    return Env::CreateExclusive(folder, name);
  }
  int CreateUnnamed(const Folder& folder) override {
    ++created;
    return Env::CreateUnnamed(folder);
  }
  int Rename(const Folder& folder, const std::string& from, const std::string& to) override {
    return Place(to, [&] { return Env::Rename(folder, from, to); });
  }
  // An unnamed file that takes a temporary name is put in place by the rename that follows.
  int Link(int fd, const Folder& folder, const std::string& name) override {
    if (IsTemporaryName(name)) return Env::Link(fd, folder, name);
    return Place(name, [&] { return Env::Link(fd, folder, name); });
  }

  // Whether a file of that name may be put in place; false, with errno set, for the refused name.
  virtual bool MayPlace(const std::string& name) {
    if (name != refused) return true;
    errno = EACCES;
    return false;
  }

  long Placed(std::string_view name) const {
    return std::count(placed.begin(), placed.end(), name);
  }

  template <typename PutInPlace>
  int Place(const std::string& name, PutInPlace put_in_place) {
    if (!MayPlace(name)) return -1;
    const int result = put_in_place();
    if (result == 0 && !IsRecordName(name)) placed.push_back(name);
    return result;
  }

  std::string refused;
  int created = 0;  // files opened for writing, temporary ones included
  std::vector<std::string> placed;
};

// The documents are written in windows-1251; the tests compare them as UTF-8. (The code page's
// table is checked against the system's converter where the system has one.)
inline std::string FromWindows1251(std::string_view bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    const char32_t code = byte < 0x80 ? byte : Windows1251().upper[byte - 0x80];
    if (byte >= 0x80 && code == 0) throw std::runtime_error("not windows-1251 text");
    AppendUtf8(code, text);
  }
  return text;
}

// A source tree document with the given content of Pers.
inline std::string Source(std::string_view persons) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tomilrecord date=\"2024-05-06\">\n"
         "  <tree file=\"family.tre\" root=\"1\"/>\n"
         "  <Pers>\n" +
         std::string(persons) +
         "\n  </Pers>\n"
         "</tomilrecord>\n";
}

// The summary the pass writes for Source() with the given r elements.
inline std::string Summary(std::string_view entries) {
  const std::string pers =
      entries.empty() ? "<Pers/>" : "<Pers>" + std::string(entries) + "</Pers>";
  return std::string(kDeclaration) +
         "<tomilrecord date=\"2024-05-06\"><tree file=\"family.tre\" root=\"1\"/>" + pers +
         "</tomilrecord>\n";
}

// A person's r element with zero coordinates, as both documents hold it.
inline std::string Entry(std::string_view id, std::string_view content) {
  const std::string start = R"(<r id=")" + std::string(id) + R"(" x1="0" y1="0" x2="0" y2="0")";
  return content.empty() ? start + "/>" : start + ">" + std::string(content) + "</r>";
}

// A person document around its r element.
inline std::string PersonDocument(std::string_view r) {
  return std::string(kDeclaration) + "<!--tomilrecord-->\n" + std::string(r) + "\n";
}

// Bytes given by their values, as the string ReadFile gives for a picture file.
inline std::string ByteString(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A scratch folder holding the source "tree.xml" and the output folder "temp/", with the run's
// paths set as the program sets them.
class ConversionTest : public ::testing::Test {
 protected:
  ConversionTest() {
    std::filesystem::create_directory(scratch_.Path() / "temp");
    state_.SourcePath = scratch_.File("tree.xml");
    state_.OutputDir = scratch_.Dir() + "temp/";
    state_.SummaryPath = state_.OutputDir + "tree.xml";
  }

  void WriteSource(std::string_view xml) { scratch_.Write("tree.xml", xml); }

  // Every file that the output folder's record names is recorded with the stamp it has now, however
  // it was written: what tells each of the run's files apart from any later one of its name.
  void ExpectRecordedStampsAreTheFiles() const {
    Env& env = Env::Default();
    const Folder folder(state_.OutputDir);
    const OutputRecord record = ReadOutputRecord(env, folder, RecordName("tree.xml"));
    ASSERT_EQ(record.state, OutputRecord::State::Read) << record.problem;
    ASSERT_FALSE(record.files.empty());
    for (const RecordedFile& file : record.files) {
      const int fd = env.OpenRegularFile(folder, file.name);
      platform::FileStamp now;
      const bool known = fd >= 0 && env.StampOf(fd, now);
      if (fd >= 0) env.Close(fd);
      ASSERT_TRUE(known) << file.name;
      EXPECT_EQ(now, file.stamp) << file.name;
    }
  }

  // Writes Source(persons) and runs the pass over it.
  // The source document reads its file through the test's Env, which may not outlive the test
  // body: it is closed after the pass.
  void Convert(std::string_view persons) {
    WriteSource(Source(persons));
    files_.reset();
    try {
      files_.emplace(ConvertTree(state_, options_));
    } catch (...) {
      state_.XMLDoc1.Close();
      throw;
    }
    state_.XMLDoc1.Close();
  }

  // The message of the failure with which the pass over Source(persons) ends, or "" without one.
  std::string ConvertFailure(std::string_view persons) {
    try {
      Convert(persons);
    } catch (const Error& error) {
      return error.what();
    }
    return {};
  }

  std::string OutputPath(std::string_view name) const {
    return state_.OutputDir + std::string(name);
  }
  std::string OutputBytes(std::string_view name) const { return ReadFile(OutputPath(name)); }
  // A written document as UTF-8 text.
  std::string Output(std::string_view name) const { return FromWindows1251(OutputBytes(name)); }

  // The names in the output folder, sorted; leftover temporary files would show here too, but not
  // the record that every successful run keeps there (tested on its own).
  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(state_.OutputDir))) {
      std::string name = Utf8FromPath(entry.path().filename());
      if (!IsRecordName(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir scratch_;
  ConversionState state_;
  RecordingListener listener_;
  PassOptions options_{.Listener = &listener_};
  // The files of the latest pass that Convert ran to its end.
  std::optional<OutputFiles> files_;
};

// The state and the pass as the pass leaves them at one person, for calling the copier and the
// relative lookup directly: the source parsed, the person list indexed, and a person document and
// a summary that each hold an empty r element (PersonRoot and SummaryParent). The files the copies
// write are on the disk after Drain.
class DirectCopyTest : public ConversionTest {
 protected:
  void Load(std::string_view persons) {
    WriteSource(Source(persons));
    state_.XMLDoc1.OpenFile(state_.SourcePath);
    state_.SourceCursor =
        state_.XMLDoc1.TopNodes().FindChild("tomilrecord").ChildList().FindChild("Pers");
    pass_ = std::make_unique<Pass>(
        state_, options_,
        std::make_shared<SourceOfRun>(SourceOfRun{state_.SourcePath, std::nullopt}));
    pass_->Persons.Build(state_.SourceCursor);
    state_.PersonDocument.CreateDocument("1.0");
    state_.PersonDocument.DeclareEncoding("windows-1251");
    state_.PersonRoot = state_.PersonDocument.AddTopElement("r");
    state_.XMLDocOut.StartEmpty();
    state_.XMLDocOut.DeclareEncoding("windows-1251");
    state_.SummaryParent = state_.XMLDocOut.AddTopElement("r");
  }

  // The source person at position, and its child at child.
  XmlNode Person(std::size_t position) const {
    return state_.SourceCursor.ChildList().At(position);
  }
  XmlNode PersonChild(std::size_t position, std::size_t child) const {
    return Person(position).ChildList().At(child);
  }

  // The person document's and the summary's r element as written; the documents are complete
  // from then on.
  std::string PersonR() { return Body(state_.PersonDocument, person_text_); }
  std::string SummaryR() { return Body(state_.XMLDocOut, summary_text_); }

  void Drain() { pass_->Output.Drain(); }

  std::unique_ptr<Pass> pass_;

 private:
  static std::string Body(OutputDocument& document, std::optional<std::string>& text) {
    if (!text) text = FromWindows1251(document.Finish());
    EXPECT_TRUE(text->starts_with(kDeclaration)) << *text;
    EXPECT_TRUE(text->ends_with("\n")) << *text;
    return text->substr(kDeclaration.size(), text->size() - kDeclaration.size() - 1);
  }

  std::optional<std::string> person_text_;
  std::optional<std::string> summary_text_;
};

}  // namespace tomil::testing
