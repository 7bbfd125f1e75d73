#include "base/system_error_text.h"

#include "base/translation.h"

namespace tomil {
namespace {

struct Sentence {
  int error;
  const char* text;
};

// One sentence a failure, the same on both platforms: the Windows platform maps its own codes to
// these errno values first.
constexpr Sentence kSentences[] = {
    {ENOENT, N_("no such file or folder")},
    {EACCES, N_("permission denied")},
    {EPERM, N_("the operation is not permitted")},
    {EISDIR, N_("it is a folder")},
    {ENOTDIR, N_("a part of the path is not a folder")},
    {ENOSPC, N_("no space left on the disk")},
    {kDiskQuotaExceeded, N_("the disk quota is exceeded")},
    {EFBIG, N_("the file is too large")},
    {EROFS, N_("the file system is read-only")},
    {EEXIST, N_("the file already exists")},
    {EMFILE, N_("too many open files")},
    {ENFILE, N_("too many open files")},
    {ENAMETOOLONG, N_("the name is too long")},
    {EMLINK, N_("too many links")},
    {ELOOP, N_("too many links, or links that lead in a loop")},
    {EBUSY, N_("in use by another program")},
    {EIO, N_("input/output error")},
    {ENOMEM, N_("out of memory")},
    {EINVAL, N_("the name or the request is invalid")},
    {ENOTEMPTY, N_("the folder is not empty")},
};

}  // namespace

std::string CommonSystemErrorText(int error) {
  for (const Sentence& sentence : kSentences) {
    if (sentence.error == error) return Translate(sentence.text);
  }
  return {};
}

}  // namespace tomil
