#include "platform/fakes/recording_terminal.h"

namespace platform {

void RecordingTerminal::Write(std::string_view bytes) {
  written_.append(bytes);
}

void RecordingTerminal::StartBell() { ++bell_count_; }

void RecordingTerminal::WaitForBell() { ++wait_count_; }

}  // namespace platform
