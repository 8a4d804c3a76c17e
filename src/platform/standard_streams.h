// The process's standard output and standard error.  The console is never
// drawn on them; they carry what a shell, a board's event or systemd reads:
// the help and version texts, and one plain line about a failure.
#ifndef SRC_PLATFORM_STANDARD_STREAMS_H_
#define SRC_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

namespace platform {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  /// Whether standard error is a terminal (so a person, not a log, reads
  /// it).
  virtual bool is_error_a_terminal() const = 0;

  /// Writes the bytes, in one piece where the system takes it so.  False
  /// when not all of them could be written.
  virtual bool WriteOutput(std::string_view bytes) = 0;
  /// The same for standard error, whose refusals are ignored: nothing is
  /// left to report them to.
  virtual void WriteError(std::string_view bytes) = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_STANDARD_STREAMS_H_
