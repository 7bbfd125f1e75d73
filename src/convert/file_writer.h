#pragma once

#include <cstddef>
#include <string>

#include "xml/xml_node.h"

namespace tomil {

// What put a file of the pass on the disk: the summary, a person's document, or a picture written
// while a person was converted (its own, or one of a relative it carries).
struct FileWriter {
  enum class Kind { Summary, PersonDocument, Picture };
  Kind kind = Kind::Summary;
  // The person at hand, as the error messages name it.
  std::size_t position = 0;
  std::string id;
  // A picture's source element.
  XmlNode picture;
  // The file's name in the output folder as written, which on Windows may differ from another
  // writer's in case only.
  std::string name;
};

}  // namespace tomil
