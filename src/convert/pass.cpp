#include "convert/pass.h"

#include <cstddef>
#include <utility>

#include "convert/conversion_state.h"
#include "convert/pass_listener.h"
#include "output/output_folder_lock.h"

namespace tomil {
namespace {

// Hears what a pass tells where its program listens to nothing.
class NoListener : public PassListener {
 public:
  void PersonStarted(std::size_t, std::size_t) override {}
  void BusyChanged(bool) override {}
  void Finished() override {}
};

PassListener& ListenerOf(const PassOptions& options) {
  static NoListener nobody;
  return options.Listener != nullptr ? *options.Listener : nobody;
}

}  // namespace

Pass::Pass(const ConversionState& state, const PassOptions& options,
           std::shared_ptr<const SourceOfRun> source)
    : own_folder_(options.OutputFolder != nullptr ? Folder()
                                                  : options.System->OpenFolder(state.OutputDir)),
      OutputFolder(options.OutputFolder != nullptr ? *options.OutputFolder : own_folder_),
      Listener(ListenerOf(options)),
      System(*options.System),
      FailOnClash(options.FailOnClash),
      StopRequested(options.StopRequested),
      Source(std::move(source)),
      OutputFolderFresh(!HoldsOutput(System, OutputFolder)),
      Relatives(options.RelativesKept),
      Ahead(System, OutputFolder, OutputFolderFresh),
      WrittenHere(System),
      Output(kMaxPendingOutput, StopRequested) {}

}  // namespace tomil
