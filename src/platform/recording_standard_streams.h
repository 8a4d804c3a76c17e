// Test fake: standard streams that keep what they are given.
#ifndef SRC_PLATFORM_RECORDING_STANDARD_STREAMS_H_
#define SRC_PLATFORM_RECORDING_STANDARD_STREAMS_H_

#include <string>
#include <string_view>

#include "platform/standard_streams.h"

namespace platform {

class RecordingStandardStreams final : public StandardStreams {
 public:
  explicit RecordingStandardStreams(bool is_error_a_terminal = false)
      : is_error_a_terminal_(is_error_a_terminal) {}

  /// From now on standard output takes nothing, as a full disk would.
  void FailOutput() { is_output_failing_ = true; }

  bool is_error_a_terminal() const override { return is_error_a_terminal_; }
  bool WriteOutput(std::string_view bytes) override {
    if (is_output_failing_) return bytes.empty();
    output_.append(bytes);
    return true;
  }
  void WriteError(std::string_view bytes) override { error_.append(bytes); }

  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }

 private:
  bool is_error_a_terminal_;
  bool is_output_failing_ = false;
  std::string output_;
  std::string error_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_RECORDING_STANDARD_STREAMS_H_
