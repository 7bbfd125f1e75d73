#include "convert/output_files.h"

#include "base/translation.h"
#include "xml/source_store.h"

namespace tomil {
namespace {

// another: the writer is the second of two that write pictures.
std::string Describe(const FileWriter& writer, bool another = false) {
  switch (writer.kind) {
    case FileWriter::Kind::Summary:
      return Translate("the summary");
    case FileWriter::Kind::PersonDocument:
      return Format(Translate("the document of person %1$d (id \"%2$s\")"), writer.position,
                    writer.id);
    case FileWriter::Kind::Picture:
      return Format(another ? Translate("another picture written for person %1$d (id \"%2$s\")")
                            : Translate("a picture written for person %1$d (id \"%2$s\")"),
                    writer.position, writer.id);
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
  const std::string what =
      Describe(earlier, earlier.kind == later.kind && earlier.kind == Kind::Picture);
  // TRANSLATORS: %1$s is a file, %2$s and %3$s say which output wrote it, such as "the summary";
  // the second form names the earlier file too, where it was spelt otherwise.
  if (earlier.name == later.name) {
    return Format(Translate("%1$s: %2$s replaces %3$s"), folder + later.name, Describe(later),
                  what);
  }
  return Format(Translate("%1$s: %2$s replaces %3$s (%4$s)"), folder + later.name, Describe(later),
                what, folder + earlier.name);
}

}  // namespace tomil
