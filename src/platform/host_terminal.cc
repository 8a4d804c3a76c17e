#include "platform/host_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

// The length of the console's tone.
constexpr std::chrono::milliseconds kBellLength{247};

// Whether `text` holds `word`, which is in small letters, in either case.
// Compared in place: a lowered copy would take memory.
bool HoldsInEitherCase(std::string_view text, std::string_view word) {
  const auto same = [](char text_char, char word_char) {
    const bool is_capital = text_char >= 'A' && text_char <= 'Z';
    return (is_capital ? text_char - 'A' + 'a' : text_char) == word_char;
  };
  return std::search(text.begin(), text.end(), word.begin(), word.end(),
                     same) != text.end();
}

}  // namespace

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* name : {lc_all, lc_ctype, lang}) {
    if (name == nullptr || *name == '\0') continue;
    return HoldsInEitherCase(name, "utf-8") || HoldsInEitherCase(name, "utf8");
  }
  return false;
}

HostTerminal::HostTerminal()
    : is_utf8_(LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                            std::getenv("LANG"))) {
  // O_NOCTTY: a process without a controlling terminal must not gain one
  // by opening it; O_CLOEXEC: no program started later inherits it.
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

HostTerminal::~HostTerminal() {
  if (fd_ >= 0) close(fd_);
}

void HostTerminal::Write(std::string_view bytes) {
  if (fd_ < 0) return;
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // The run never depends on what the screen took: give up quietly.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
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
