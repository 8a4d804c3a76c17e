// Test fake: a terminal of a fixed size and locale that keeps every byte it
// is given and counts the bells, so that tests can look at what the console
// sent.
#ifndef SRC_PLATFORM_FAKES_RECORDING_TERMINAL_H_
#define SRC_PLATFORM_FAKES_RECORDING_TERMINAL_H_

#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace platform {

class RecordingTerminal final : public Terminal {
 public:
  /// A present 80x25 terminal with a UTF-8 locale.
  RecordingTerminal() = default;
  RecordingTerminal(int columns, int rows, bool is_utf8, bool is_present = true,
                    bool is_standard_error = false)
      : is_present_(is_present),
        columns_(columns),
        rows_(rows),
        is_utf8_(is_utf8),
        is_standard_error_(is_standard_error) {}

  bool is_present() const override { return is_present_; }
  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  bool is_utf8() const override { return is_utf8_; }
  bool is_standard_error() const override { return is_standard_error_; }

  /// Keeps the bytes even when the terminal is not present, so that a test
  /// sees whether anything was sent at all.
  void Write(std::string_view bytes) override;
  /// Counts the bell; its BEL is not added to written().
  void StartBell() override;
  /// Counts the wait and returns at once.
  void WaitForBell() override;

  const std::string& written() const { return written_; }
  int bell_count() const { return bell_count_; }
  int wait_count() const { return wait_count_; }

 private:
  bool is_present_ = true;
  int columns_ = 80;
  int rows_ = 25;
  bool is_utf8_ = true;
  bool is_standard_error_ = false;
  std::string written_;
  int bell_count_ = 0;
  int wait_count_ = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FAKES_RECORDING_TERMINAL_H_
