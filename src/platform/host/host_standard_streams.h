// Standard output and standard error of the process: descriptors 1 and 2.
#ifndef SRC_PLATFORM_HOST_HOST_STANDARD_STREAMS_H_
#define SRC_PLATFORM_HOST_HOST_STANDARD_STREAMS_H_

#include <string_view>

#include "platform/environment.h"
#include "platform/standard_streams.h"

namespace platform {

class HostStandardStreams final : public StandardStreams {
 public:
  /// Tells from `environment`'s JOURNAL_STREAM (the device and inode that
  /// systemd gives its journal's stream) whether standard error is the
  /// journal.  Takes no memory from the heap.
  explicit HostStandardStreams(const Environment& environment);

  bool WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view line, Severity severity) override;

 private:
  bool is_error_the_journal_ = false;
};

/// Whether JOURNAL_STREAM's value ("device:inode", in decimal) names the
/// file of `device` and `inode`.
bool NamesTheJournalStream(const char* journal_stream,
                           unsigned long long device, unsigned long long inode);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_STANDARD_STREAMS_H_
