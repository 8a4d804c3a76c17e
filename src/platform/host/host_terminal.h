// The sysop's terminal: the controlling terminal of the process, never its
// standard output or standard error, so redirecting those changes nothing
// on the screen.  No terminal mode is changed: the console's bytes (the
// normal attributes, glyphs, cursor positioning, clearing, BEL) need none.
#ifndef SRC_PLATFORM_HOST_HOST_TERMINAL_H_
#define SRC_PLATFORM_HOST_HOST_TERMINAL_H_

#include <chrono>
#include <string_view>

#include "platform/environment.h"
#include "platform/terminal.h"

namespace platform {

class HostTerminal final : public Terminal {
 public:
  /// Opens /dev/tty and reads its size and the locale (LC_ALL, LC_CTYPE,
  /// LANG).  Without a
  /// controlling terminal (cron, a board's event, CI) it is not present:
  /// nothing is written and no bell is waited for.  Neither this nor any
  /// call after it uses the heap, so that running out of memory can still
  /// be reported on the terminal.
  /// `environment` gives the locale; it is read here only.
  explicit HostTerminal(const Environment& environment);
  ~HostTerminal() override;
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  bool is_present() const override { return fd_ >= 0; }
  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  bool is_utf8() const override { return is_utf8_; }
  bool is_standard_error() const override { return is_standard_error_; }

  void Write(std::string_view bytes) override;
  void StartBell() override;
  void WaitForBell() override;

 private:
  int fd_ = -1;
  int columns_ = 0;
  int rows_ = 0;
  bool is_utf8_ = false;
  bool is_standard_error_ = false;
  bool has_rung_ = false;
  std::chrono::steady_clock::time_point last_bell_{};
};

/// Whether the locale named by the first set and non-empty one of LC_ALL,
/// LC_CTYPE and LANG (null when unset) takes UTF-8: its name holds "UTF-8"
/// or "utf8", in either case.  Uses no heap memory.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_TERMINAL_H_
