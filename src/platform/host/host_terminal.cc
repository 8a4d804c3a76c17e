#include "platform/host/host_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "platform/ascii.h"
#include "platform/host/host_io.h"

namespace platform {
namespace {

// The length of the console's tone.
constexpr std::chrono::milliseconds kBellLength{247};

}  // namespace

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang}) {
    if (name == nullptr || *name == '\0') continue;
    // Compared in place: a lowered copy would take memory.
    return HoldsIgnoringAsciiCase(name, "utf-8") ||
           HoldsIgnoringAsciiCase(name, "utf8");
  }
  return false;
}

HostTerminal::HostTerminal(const Environment& environment)
    : is_utf8_(LocaleIsUtf8(environment.Get("LC_ALL"),
                            environment.Get("LC_CTYPE"),
                            environment.Get("LANG"))) {
  // O_NOCTTY: a process without a controlling terminal must not gain one
  // by opening it; O_CLOEXEC: no program started later inherits it.
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
  // /dev/tty is a device of its own, so its identity says nothing; but
  // only the controlling terminal of the process answers tcgetsid with the
  // process's session.
  is_standard_error_ =
      isatty(STDERR_FILENO) == 1 && tcgetsid(STDERR_FILENO) == getsid(0);
}

HostTerminal::~HostTerminal() {
  if (fd_ >= 0) close(fd_);
}

void HostTerminal::Write(std::string_view bytes) {
  // The run never depends on what the screen took: a refusal is let be.
  if (fd_ >= 0) WriteAll(fd_, bytes);
}

void HostTerminal::StartBell() {
  if (fd_ < 0) return;
  Write("\a");
  has_rung_ = true;
  last_bell_ = std::chrono::steady_clock::now();
}

void HostTerminal::WaitForBell() {
  if (!has_rung_) return;
  std::this_thread::sleep_until(last_bell_ + kBellLength);
}

}  // namespace platform
