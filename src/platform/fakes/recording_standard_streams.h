// Test fake: standard streams that keep what they are given.
#ifndef SRC_PLATFORM_FAKES_RECORDING_STANDARD_STREAMS_H_
#define SRC_PLATFORM_FAKES_RECORDING_STANDARD_STREAMS_H_

#include <string>
#include <string_view>

#include "platform/standard_streams.h"

namespace platform {

class RecordingStandardStreams final : public StandardStreams {
 public:
  /// From now on standard output takes nothing, as a full disk would.
  void FailOutput() { is_output_failing_ = true; }

  bool WriteOutput(std::string_view bytes) override {
    if (is_output_failing_) return bytes.empty();
    output_.append(bytes);
    return true;
  }
  /// Keeps the line, and its severity in severities().
  void WriteError(std::string_view line, Severity severity) override {
    error_.append(line);
    severities_ += severity == Severity::kError     ? 'E'
                   : severity == Severity::kWarning ? 'W'
                                                    : 'N';
  }

  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }
  /// One letter a line written to standard error: E an error, N a note.
  const std::string& severities() const { return severities_; }

 private:
  bool is_output_failing_ = false;
  std::string output_;
  std::string error_;
  std::string severities_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FAKES_RECORDING_STANDARD_STREAMS_H_
