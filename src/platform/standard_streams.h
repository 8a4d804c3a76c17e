// The process's standard output and standard error.  The console is never
// drawn on them; they carry what a shell, a board's event or systemd reads:
// the help and version texts, and one plain line about a failure.
#ifndef SRC_PLATFORM_STANDARD_STREAMS_H_
#define SRC_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

namespace platform {

/// What a line on standard error is, for a log that tells them apart.
enum class Severity {
  kError,
  kWarning,
  kNote,
};

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  /// Writes the bytes, in one piece where the system takes it so.  False
  /// when not all of them could be written.
  virtual bool WriteOutput(std::string_view bytes) = 0;

  /// Writes one line (ended by its line feed) to standard error.  Refusals
  /// are ignored: nothing is left to report them to.  Where standard error
  /// is the systemd journal's stream, the line begins with the priority the
  /// journal reads: <3> for an error, <4> for a warning, <5> for a
  /// note.
  virtual void WriteError(std::string_view line,
                          Severity severity = Severity::kError) = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_STANDARD_STREAMS_H_
