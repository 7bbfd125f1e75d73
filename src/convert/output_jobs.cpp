#include "convert/output_jobs.h"

#include <memory>
#include <optional>
#include <utility>

#include "base/errors.h"
#include "base/translation.h"
#include "convert/pass_listener.h"
#include "output/output_folder_lock.h"
#include "output/own_files.h"
#include "output/unnamed_file.h"
#include "platform/platform.h"

namespace tomil {

void ThrowAsPersonsFailure(const std::string& source, std::size_t position, const std::string& id,
                           const std::exception& failure) {
  std::throw_with_nested(ConversionError(source, position, id, true, DescribeFailure(failure)));
}

namespace {

// Every output is in the output folder: its name there is enough, and mostly short enough to need
// no memory of its own.
FileWriter WriterAtHand(const ConversionState& state, const std::string& path,
                        FileWriter::Kind kind, const XmlNode& picture) {
  return FileWriter{kind, state.PersonPosition, state.PersonId, picture,
                    path.substr(state.OutputDir.size())};
}

[[noreturn]] void RefuseClash(const std::string& clash) {
  throw FileError(
      Format(Translate("%s; refused, since no output of the run may replace another"), clash));
}

}  // namespace

void RefuseToReplaceTheSource(Env& env, const SourceOfRun& source, const Folder& folder,
                              const std::string& name, const char* message) {
  platform::FileIdentity identity;
  if (!source.identity || !env.IdentityOf(folder, name, identity) || identity != *source.identity) {
    return;
  }
  throw FileError(Format(message, folder.PathOf(name), source.path));
}

std::string OutputNameProblem(std::string_view name) {
  if (IsReservedName(name)) {
    // TRANSLATORS: what is wrong with a file name, completing "the name ..." or "the id ...".
    return Translate("is kept for the converter's own files in the output folder");
  }
  return platform::FileNameProblem(name);
}

std::string FileNameFound(const ConversionState& state, Pass& pass, const std::string& path) {
  std::string name = path.substr(state.OutputDir.size());
  if (!platform::MayBeShortName(name)) return name;
  // A file found there stays the one found: it keeps its short name, and a write under that name
  // lands in it. Where there is none, it may still be on its way: an output submitted before.
  if (std::optional<std::string> found = platform::LongName(path)) return std::move(*found);
  pass.Output.Drain();
  return platform::LongName(path).value_or(std::move(name));
}

namespace {

// With FailOnClash, refuses the writer's file where an earlier output of the run wrote the file
// named file, which the writer's name names.
void RefuseIfClash(const ConversionState& state, const Pass& pass, const FileWriter& writer,
                   std::string_view file) {
  if (!pass.FailOnClash) return;
  const std::optional<FileWriter> earlier = pass.Files.Names.Find(file);
  if (!earlier) return;
  const std::string clash = DescribeClash(state.OutputDir, *earlier, writer);
  if (!clash.empty()) RefuseClash(clash);
}

}  // namespace

void CheckForClash(const ConversionState& state, Pass& pass, const std::string& path,
                   FileWriter::Kind kind) {
  if (!pass.FailOnClash) return;
  RefuseIfClash(state, pass, WriterAtHand(state, path, kind, {}), FileNameFound(state, pass, path));
}

namespace {

bool NoteFile(const ConversionState& state, Pass& pass, const std::string& path,
              std::string_view file, FileWriter::Kind kind, const XmlNode& picture) {
  const FileWriter writer = WriterAtHand(state, path, kind, picture);
  RefuseIfClash(state, pass, writer, file);
  const std::optional<FileWriter> earlier = pass.Files.Names.Note(writer, file);
  if (!earlier) return true;
  if (!pass.FailOnClash) {
    const std::string clash = DescribeClash(state.OutputDir, *earlier, writer);
    if (!clash.empty()) pass.Listener.FileClash(clash);
  }
  // A picture written there is written again where it is met next; a file written for the first
  // time has none to forget.
  if (kind != FileWriter::Kind::Picture)
    pass.Pictures.Forget(platform::JoinPath(state.OutputDir, file));
  return false;
}

}  // namespace

bool NoteFileWritten(const ConversionState& state, Pass& pass, const std::string& path,
                     FileWriter::Kind kind, const XmlNode& picture) {
  return NoteFile(state, pass, path, FileNameFound(state, pass, path), kind, picture);
}

AtomicFile::Earlier NoteOutput(const ConversionState& state, Pass& pass, const std::string& path,
                               std::string_view file, FileWriter::Kind kind, const XmlNode& picture,
                               bool& first) {
  first = NoteFile(state, pass, path, file, kind, picture);
  return first && pass.OutputFolderFresh ? AtomicFile::Earlier::None : AtomicFile::Earlier::Unknown;
}

bool SubmitWholeFile(const ConversionState& state, Pass& pass, const std::string& path,
                     FileWriter::Kind kind, std::string_view bytes) {
  bool first = false;
  const AtomicFile::Earlier known =
      NoteOutput(state, pass, path, FileNameFound(state, pass, path), kind, XmlNode(), first);
  std::shared_ptr<UnnamedFile> written;
  if (known == AtomicFile::Earlier::None) {
    written = pass.WrittenHere.Write(pass.Output, pass.OutputFolder, bytes);
  }
  if (written) {
    // Its bytes are on the disk already: the job holds an open file, not the bytes.
    SubmitWrite(
        state, pass, path, known, 0,
        [written](Env& env, const Folder& folder, const std::string& name, AtomicFile::Earlier) {
          AtomicFile file(env, folder, name, std::move(*written));
          return CommitFile(file);
        });
  } else {
    SubmitWrite(state, pass, path, known, bytes.size(),
                [bytes = std::string(bytes)](Env& env, const Folder& folder,
                                             const std::string& name, AtomicFile::Earlier earlier) {
                  return WriteFileAtomically(env, folder, name, bytes, earlier);
                });
  }
  return first;
}

}  // namespace tomil
