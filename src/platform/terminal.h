// The terminal the console is drawn on.  The console decides what the screen
// shows; this only carries bytes to the sysop's terminal and keeps the bell.
#ifndef SRC_PLATFORM_TERMINAL_H_
#define SRC_PLATFORM_TERMINAL_H_

#include <string_view>

namespace platform {

class Terminal {
 public:
  virtual ~Terminal() = default;

  /// Whether there is a terminal to draw on.  Without one, Write is ignored.
  virtual bool is_present() const = 0;

  /// The terminal's size as it reports it; 0 when unknown.
  virtual int columns() const = 0;
  virtual int rows() const = 0;

  /// Whether the terminal takes UTF-8 (from LC_ALL, LC_CTYPE or LANG).
  virtual bool is_utf8() const = 0;

  /// Whether standard error is this terminal too, so that a line written
  /// there shows on the screen the console is drawn on.
  virtual bool is_standard_error() const = 0;

  /// Sends bytes to the terminal as they are.  Errors are ignored: the run
  /// never depends on what the screen took.
  virtual void Write(std::string_view bytes) = 0;

  /// Sounds the bell (sends BEL) and notes when its tone began.
  virtual void StartBell() = 0;

  /// Returns once the tone of the last bell has finished, 0.247 s after it
  /// began; at once when no bell sounded.
  virtual void WaitForBell() = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_TERMINAL_H_
