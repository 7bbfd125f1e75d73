#include "convert/convert_tree.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "base/errors.h"
#include "base/thread_annotations.h"
#include "base/translation.h"
#include "convert/conversion_error.h"
#include "convert/output_jobs.h"
#include "convert/pass.h"
#include "convert/person_content.h"
#include "convert/pictures_written_ahead.h"
#include "convert/run_record.h"
#include "output/atomic_file.h"
#include "output/output_folder_lock.h"
#include "output/output_queue.h"
#include "output/own_files.h"
#include "platform/platform.h"
#include "xml/xml_node_list.h"
#include "xml/xml_output.h"

namespace tomil {
namespace {

constexpr std::string_view kEncoding = "windows-1251";
constexpr std::string_view kCoordinates[] = {"x1", "y1", "x2", "y2"};
// Switches the busy display off again when the pass leaves early with a failure.
class BusyScope {
 public:
  explicit BusyScope(PassListener& listener) : listener_(listener) { listener_.BusyChanged(true); }
  ~BusyScope() {
    if (busy_) listener_.BusyChanged(false);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  void End() {
    busy_ = false;
    listener_.BusyChanged(false);
  }

 private:
  PassListener& listener_;
  bool busy_ = true;
};

[[noreturn]] void Malformed(const ConversionState& state, const std::string& reason) {
  throw XmlError(Format(Translate("cannot convert %1$s: %2$s"), state.SourcePath, reason));
}

// missing: the message when there is none, such as "there is no <%s> in <tomilrecord>".
XmlNode RequireElement(const ConversionState& state, XmlNodeList nodes, std::string_view name,
                       const char* missing) {
  XmlNode found = nodes.FindChild(name);
  if (found.IsNone()) Malformed(state, Format(missing, name));
  return found;
}

std::string RequireAttribute(const ConversionState& state, const XmlNode& element,
                             std::string_view name) {
  XmlValue value = element.ReadAttribute(name);
  if (value.IsNull()) {
    Malformed(state, Format(Translate("<%1$s> has no attribute %2$s"), element.BaseName(), name));
  }
  return value.ToText();
}

// The handles into the person document at hand; they stop working when it is complete.
void ForgetPersonDocument(ConversionState& state) {
  for (OutputElement* element : {&state.PersonRoot, &state.RelativeBlock, &state.ChildBlock}) {
    *element = OutputElement();
  }
}

// Every pass starts from nothing: the source is read again and the summary starts empty.
void ResetRun(ConversionState& state) {
  for (XmlNode* node : {&state.SourceCursor, &state.SourcePerson, &state.SourceChild}) {
    *node = XmlNode();
  }
  ForgetPersonDocument(state);
  state.SummaryCursor = OutputElement();
  state.SummaryParent = OutputElement();
  state.XMLDoc1.Close();
}

// The summary's header: tomilrecord with the source's date, and tree with its file and root.
void StartSummary(ConversionState& state) {
  state.XMLDocOut.StartEmpty();
  state.XMLDocOut.DeclareEncoding(kEncoding);
  state.SourceCursor = RequireElement(state, state.XMLDoc1.TopNodes(), "tomilrecord",
                                      Translate("there is no <%s> at the top of the document"));
  const std::string date = RequireAttribute(state, state.SourceCursor, "date");
  state.SummaryCursor = state.XMLDocOut.AddTopElement("tomilrecord");
  state.SummaryCursor.WriteAttribute("date", date);

  state.SourcePerson = RequireElement(state, state.SourceCursor.ChildList(), "tree",
                                      Translate("there is no <%s> in <tomilrecord>"));
  state.SummaryParent = state.SummaryCursor.AppendElement("tree");
  state.SummaryParent.WriteAttribute("file", RequireAttribute(state, state.SourcePerson, "file"));
  state.SummaryParent.WriteAttribute("root", RequireAttribute(state, state.SourcePerson, "root"));

  state.SourceCursor = RequireElement(state, state.SourceCursor.ChildList(), "Pers",
                                      Translate("there is no <%s> in <tomilrecord>"));
  state.SummaryCursor = state.SummaryCursor.AppendElement("Pers");
}

// With the selection on, a person counts as placed when x1 is present and not 0 as a number.
bool IsSkipped(const ConversionState& state, const XmlNode& person) {
  if (!state.SelectPlaced) return false;
  XmlValue x1 = person.ReadAttribute("x1");
  return x1.IsNull() || x1.ToNumber() == 0;
}

void WriteIdAndCoordinates(const ConversionState& state, const XmlNode& person, OutputElement& r) {
  r.WriteAttribute("id", state.PersonId);
  for (std::string_view name : kCoordinates) {
    XmlValue value = person.ReadAttribute(name);
    try {
      r.WriteAttribute(name, value.IsNull() ? 0 : value.ToInt32());
    } catch (const ValueError& error) {
      // TRANSLATORS: %2$s says what is wrong with the value, such as "\"x\" is not an integer".
      throw ValueError(Format(Translate("the coordinate %1$s %2$s"), name, error.what()));
    }
  }
}

// A person document: the declaration, the comment "tomilrecord" and the person's r element.
void StartPersonDocument(ConversionState& state, const XmlNode& person) {
  OutputDocument& document = state.PersonDocument;
  document.CreateDocument("1.0");
  document.DeclareEncoding(kEncoding);
  document.AddTopComment("tomilrecord");
  state.PersonRoot = document.AddTopElement("r");
  WriteIdAndCoordinates(state, person, state.PersonRoot);
}

// The id names the file, so it may neither lead out of the output folder, nor name something that
// the platform cannot take as a file (nor one too long for it), nor replace the summary (a source
// "1.xml" and a person "1").
std::string PersonDocumentPath(const ConversionState& state, Pass& pass) {
  const std::string name = state.PersonId + ".xml";
  const std::string path = platform::JoinPath(state.OutputDir, name);
  const std::string problem = OutputNameProblem(name);
  if (!problem.empty()) {
    // TRANSLATORS: %2$s says what is wrong with the id as a file name.
    throw FileError(Format(Translate("cannot write %1$s: the id %2$s"), path, problem));
  }
  platform::CheckPathLimits(path);
  if (platform::SameFileName(path, state.SummaryPath)) {
    throw FileError(Format(Translate("cannot write %1$s: the summary of %2$s goes there, and the "
                                     "person's document would replace it"),
                           path, state.SourcePath));
  }
  CheckForClash(state, pass, path, FileWriter::Kind::PersonDocument);
  return path;
}

// A file written in pieces as its document is built: the summary, and a person document too large
// to hold whole. Made by the pass, and then only output jobs touch it, in order: the first bytes
// create it and the last ones put it in place, so that it appears under its name only when
// complete.
class StreamedFile {
 public:
  // The file name in folder, which outlives it.
  StreamedFile(Env& env, const Folder& folder, std::string name)
      : env_(env), folder_(folder), name_(std::move(name)) {}

  void Append(std::string_view bytes) REQUIRES(output_thread) {
    if (!file_) file_.emplace(env_, folder_, name_);
    file_->Write(bytes);
  }
  FilePutInPlace Complete(std::string_view bytes) REQUIRES(output_thread) {
    Append(bytes);
    return CommitFile(*file_);
  }

 private:
  Env& env_;
  const Folder& folder_;
  const std::string name_;
  std::optional<AtomicFile> file_ GUARDED_BY(output_thread);
};

// The message for a failure of a step of writing the summary at path: the summary's, in so many
// words.
std::string SummaryFailure(const std::string& path, const OutputFileError& failure) {
  const char* message = nullptr;
  switch (failure.FailedStep()) {
    case OutputFileError::Step::Create:
      message = Translate("cannot create the summary %1$s: %2$s");
      break;
    case OutputFileError::Step::ReadBack:
      message = Translate("cannot read back the summary %1$s: %2$s");
      break;
    case OutputFileError::Step::Replace:
      message = Translate("cannot replace the summary %1$s: %2$s");
      break;
    case OutputFileError::Step::Rename:
      message = Translate("cannot rename the summary %1$s: %2$s");
      break;
    case OutputFileError::Step::Write:
      message = Translate("cannot write the summary %1$s: %2$s");
      break;
  }
  return Format(message, path, failure.Reason());
}

// Runs a step of writing the summary at path, on the output thread; whatever fails is the
// summary's failure (SummaryError), with the failure nested.
template <typename Step>
auto WriteSummary(const std::string& path, Step step) {
  try {
    return step();
  } catch (const Interrupted&) {
    throw;
  } catch (const OutputFileError& failure) {
    std::throw_with_nested(SummaryError(SummaryFailure(path, failure)));
  } catch (const Error& failure) {
    std::throw_with_nested(SummaryError(failure.what()));  // it names the summary already
  } catch (const std::exception& failure) {
    std::throw_with_nested(SummaryError(
        Format(Translate("cannot write the summary %1$s: %2$s"), path, DescribeFailure(failure))));
  }
}

// Hands bytes of a streamed file to the output queue, where they count against its limit.
void AppendLater(const ConversionState& state, Pass& pass,
                 const std::shared_ptr<StreamedFile>& file, std::string bytes) {
  // The size is taken before the job takes the bytes: the arguments' order is unspecified.
  const std::size_t size = bytes.size();
  if (size == 0) return;
  SubmitOutput(state, pass, size, [file, bytes = std::move(bytes)] {
    output_thread.AssertHeld();  // a pass always has its queue
    file->Append(bytes);
  });
}

// The summary's file, written in pieces while the persons are converted, so that the summary is
// never held whole.
using SummaryFile = std::shared_ptr<StreamedFile>;

// The summary's bytes go to the disk in pieces of about this size: one write for every person
// would cost the output thread a system call and a job per person.
constexpr std::size_t kSummaryPiece = 256 << 10;

void FlushSummary(ConversionState& state, Pass& pass, const SummaryFile& summary) {
  if (state.XMLDocOut.PendingBytes() < kSummaryPiece) return;
  std::string bytes = state.XMLDocOut.TakeBytes();
  const std::size_t size = bytes.size();
  pass.Output.Submit(size, [file = summary, path = state.SummaryPath, bytes = std::move(bytes)] {
    WriteSummary(path, [&] {
      output_thread.AssertHeld();
      file->Append(bytes);
    });
  });
}

// Beyond this many bytes a person document goes to the disk in pieces as it is built.
constexpr std::size_t kPersonDocumentHeldWhole = 4 << 20;

// A person document on its way to the disk. Most are small and written whole once complete; one
// that grows large (a person who references a large one many times) has its bytes so far written
// away after each child of the source person, so that memory stays bounded whatever the size of
// the document. The bytes are the same either way.
class PersonDocumentOutput {
 public:
  PersonDocumentOutput(ConversionState& state, Pass& pass, std::string path)
      : state_(state), pass_(pass), path_(std::move(path)) {}

  void ChildDone() {
    if (state_.PersonDocument.PendingBytes() < kPersonDocumentHeldWhole) return;
    if (!file_) {
      file_ = std::make_shared<StreamedFile>(pass_.System, pass_.OutputFolder,
                                             path_.substr(state_.OutputDir.size()));
    }
    AppendLater(state_, pass_, file_, state_.PersonDocument.TakeBytes());
  }

  // A picture written there before is forgotten where the document is noted (NoteFileWritten).
  void Finish() {
    ForgetPersonDocument(state_);
    if (file_) {
      std::string rest = state_.PersonDocument.Finish();
      const std::size_t size = rest.size();
      SubmitFileOutput(state_, pass_, path_, FileNameFound(state_, pass_, path_),
                       FileWriter::Kind::PersonDocument, XmlNode(), size,
                       [file = file_, rest = std::move(rest)](
                           Env&, const Folder&, const std::string&, AtomicFile::Earlier) {
                         output_thread.AssertHeld();
                         return file->Complete(rest);
                       });
    } else {
      SubmitWholeFile(state_, pass_, path_, FileWriter::Kind::PersonDocument,
                      state_.PersonDocument.FinishInPlace());
    }
  }

 private:
  ConversionState& state_;
  Pass& pass_;
  std::string path_;
  std::shared_ptr<StreamedFile> file_;
};

void ConvertPerson(ConversionState& state, Pass& pass, const XmlNode& person,
                   const SummaryFile& summary) {
  if (IsSkipped(state, person)) {
    pass.Listener.PersonDone(state.PersonPosition, false);
    return;
  }
  // Checked before the person's pictures are written: a document that cannot be written ends the
  // pass before anything of the person's is on the disk.
  std::string path = PersonDocumentPath(state, pass);
  StartPersonDocument(state, person);
  PersonDocumentOutput output(state, pass, std::move(path));
  state.SummaryParent = state.SummaryCursor.AppendElement("r");
  WriteIdAndCoordinates(state, person, state.SummaryParent);
  FillPersonContent(state, pass, [&output] { output.ChildDone(); });
  output.Finish();
  // The person's summary entry is complete; its bytes go to the disk with the next piece.
  state.SummaryParent = OutputElement();
  FlushSummary(state, pass, summary);
  pass.Listener.PersonDone(state.PersonPosition, true);
}

// Reads the person's id before anything else, and names the person in any failure.
void ConvertPersonAt(ConversionState& state, Pass& pass, XmlNodeList& persons, std::size_t position,
                     const SummaryFile& summary) {
  bool has_id = false;
  state.PersonPosition = position;
  try {
    state.SourcePerson = persons.At(position);
    XmlValue id = state.SourcePerson.ReadAttribute("id");
    if (id.IsNull()) throw ValueError(Translate("it has no id attribute"));
    state.PersonId = id.ToText();
    has_id = true;
    ConvertPerson(state, pass, state.SourcePerson, summary);
  } catch (const ConversionError&) {
    throw;  // an earlier person's output failed, and says so
  } catch (const SummaryError&) {
    throw;
  } catch (const Interrupted&) {
    throw;
  } catch (const std::exception& failure) {
    std::throw_with_nested(ConversionError(state.SourcePath, position,
                                           has_id ? state.PersonId : std::string(), has_id,
                                           DescribeFailure(failure)));
  }
}

void ThrowIfStopRequested(const std::atomic<bool>* stop) {
  if (stop != nullptr && *stop) throw Interrupted();
}

// Before anything is read or written: the summary takes no name of the converter's own files, and
// is not the source itself under another name (an output folder that is the source's own, reached
// through a link, say). Returns the source as the output jobs check their files against it.
std::shared_ptr<const SourceOfRun> CheckRunPaths(Env& env, const ConversionState& state) {
  const std::string name = SummaryName(state);
  if (IsReservedName(name)) {
    throw FileError(
        Format(Translate("cannot convert %1$s: the name %2$s is kept for the converter's "
                         "own files in the output folder; rename the export"),
               state.SourcePath, name));
  }
  auto source = std::make_shared<SourceOfRun>();
  source->path = state.SourcePath;
  platform::FileIdentity identity;
  if (env.IdentityOf(state.SourcePath, identity)) source->identity = identity;
  platform::FileIdentity summary;
  if (platform::SameFileName(state.SummaryPath, state.SourcePath) ||
      (source->identity && env.IdentityOf(state.SummaryPath, summary) &&
       summary == *source->identity)) {
    throw FileError(Format(Translate("cannot convert %1$s: the summary %2$s would replace the "
                                     "source %1$s (the same file); choose another output folder"),
                           state.SourcePath, state.SummaryPath));
  }
  return source;
}

// A record of earlier runs that is there but cannot be trusted is never taken for no record.
void TellRecordProblem(const OutputRecord& record, PassListener& listener) {
  if (record.state == OutputRecord::State::Damaged) {
    listener.RecordProblem(
        Format(Translate("%s; nothing it names is pruned, and this run's record replaces it"),
               record.problem));
  } else if (record.state == OutputRecord::State::Unreadable) {
    listener.RecordProblem(Format(Translate("%s; it is left as it is, and nothing it names is "
                                            "pruned until it can be read"),
                                  record.problem));
  }
}

bool IsStop(const std::exception_ptr& ending) {
  try {
    std::rethrow_exception(ending);
  } catch (const Interrupted&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The record of a stopped pass names what it put in place. Should it fail, the earlier record
// stays as it was, which names no file wrongly either, and the pass still ends as stopped.
void RecordStop(const ConversionState& state, Pass& pass) {
  try {
    RecordStoppedOutputs(pass.System, pass.OutputFolder, state, pass.Files);
  } catch (const std::exception& failure) {
    pass.Listener.RecordProblem(
        Format(Translate("%s; the earlier record is kept as it was"), DescribeFailure(failure)));
  }
}

// The pass ends early with ending: after a failure, the files of the persons before it are written
// first, and should one of them fail, that failure came first and is the one reported; after a stop
// (or a stop meanwhile), the jobs not begun are dropped, and the record names what is in place.
void EndEarly(const ConversionState& state, Pass& pass, const std::exception_ptr& ending) {
  try {
    pass.Output.Drain();
  } catch (const Interrupted&) {
    RecordStop(state, pass);
    throw;
  }
  if (IsStop(ending)) RecordStop(state, pass);
}

}  // namespace

OutputFiles ConvertTree(ConversionState& state, const PassOptions& options) {
  if (state.SourcePath.empty()) {
    if (options.Listener != nullptr) options.Listener->Finished();
    return {};
  }
  ResetRun(state);
  Pass pass(state, options, CheckRunPaths(*options.System, state));
  PassListener& listener = pass.Listener;
  std::unique_ptr<OutputFolderLock> folder;
  state.XMLDoc1.OpenFile(
      state.SourcePath,
      [&listener](std::uint64_t read, std::uint64_t total) { listener.SourceRead(read, total); },
      pass.Ahead.Offer(pass.Output), pass.StopRequested, pass.System);
  if (!options.OutputFolderHeld)
    folder = OutputFolderLock::TakeIfThere(pass.System, pass.OutputFolder);
  ReadRecordedOutputs(pass.System, pass.OutputFolder, state, pass.Files);
  TellRecordProblem(pass.Files.Recorded, listener);
  StartSummary(state);
  XmlNodeList persons = state.SourceCursor.ChildList();
  pass.Persons.Build(state.SourceCursor);
  pass.Files.Names.Reserve(persons.Size() + 1);  // a person document each, and the summary

  const SummaryFile summary =
      std::make_shared<StreamedFile>(pass.System, pass.OutputFolder, SummaryName(state));

  BusyScope busy(listener);
  try {
    for (std::size_t position = 0; position < persons.Size(); ++position) {
      ThrowIfStopRequested(pass.StopRequested);
      listener.PersonStarted(position, persons.Size());
      ConvertPersonAt(state, pass, persons, position, summary);
    }
    // The pass's own lookups go while the last files are written, not after.
    pass.Persons.Clear();
    pass.Pictures.Clear();
    pass.Relatives.Clear();
    std::string rest = state.XMLDocOut.Finish();
    // A stop requested while the last files are written drops this job, which the queue looks at
    // the stop for before it begins: the earlier summary is kept.
    NoteFileWritten(state, pass, state.SummaryPath, FileWriter::Kind::Summary);
    const std::size_t size = rest.size();
    pass.Output.Submit(size, [&files = pass.Files, number = pass.Files.Names.LastNoted(),
                              &env = pass.System, &folder = pass.OutputFolder, file = summary,
                              source = pass.Source, name = SummaryName(state),
                              path = state.SummaryPath, rest = std::move(rest)] {
      output_thread.AssertHeld();
      RefuseToReplaceTheSource(
          env, *source, folder, name,
          Translate("cannot write %1$s: the summary would replace the source %2$s, which is the "
                    "same file by another name; nothing was written"));
      const FilePutInPlace put = WriteSummary(path, [&] {
        output_thread.AssertHeld();
        return file->Complete(rest);
      });
      ++(put.written ? files.Written : files.Unchanged);
      files.Stamps.Note(number, put.stamp);
    });
    pass.Output.Drain();
  } catch (...) {
    EndEarly(state, pass, std::current_exception());
    throw;
  }
  RecordOutputs(pass.System, pass.OutputFolder, state, pass.Files);
  busy.End();
  listener.FilesTallied(pass.Files.Written, pass.Files.Unchanged);
  listener.Finished();
  return std::move(pass.Files);
}

}  // namespace tomil
