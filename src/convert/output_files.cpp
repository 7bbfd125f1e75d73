#include "convert/output_files.h"

#include "xml/source_store.h"

namespace tomil {
namespace {

std::string Person(const FileWriter& writer) {
  return "person " + std::to_string(writer.position) + " (id \"" + writer.id + "\")";
}

std::string Describe(const FileWriter& writer) {
  switch (writer.kind) {
    case FileWriter::Kind::Summary:
      return "the summary";
    case FileWriter::Kind::PersonDocument:
      return "the document of " + Person(writer);
    case FileWriter::Kind::Picture:
      return "a picture written for " + Person(writer);
  }
  return {};
}

// Two picture elements whose texts are the same write the same bytes: nothing is lost.
bool SameText(const XmlNode& a, const XmlNode& b) {
  const StoreText first = a.SharedText();
  const StoreText second = b.SharedText();
  if (first.Size() != second.Size()) return false;
  std::string first_buffer;
  std::string second_buffer;
  return first.Read(first_buffer) == second.Read(second_buffer);
}

}  // namespace

std::string DescribeClash(const std::string& folder, const FileWriter& earlier,
                          const FileWriter& later) {
  using Kind = FileWriter::Kind;
  if (earlier.kind == Kind::Picture && later.kind == Kind::Picture &&
      (earlier.picture == later.picture || SameText(earlier.picture, later.picture))) {
    return {};
  }
  std::string what = Describe(earlier);
  if (earlier.kind == later.kind && earlier.kind == Kind::Picture) {
    what = "another " + what.substr(2);
  }
  std::string message = folder + later.name + ": " + Describe(later) + " replaces " + what;
  if (earlier.name != later.name) message += " (" + folder + earlier.name + ")";
  return message;
}

}  // namespace tomil
