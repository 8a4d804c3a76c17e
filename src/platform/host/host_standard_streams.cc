#include "platform/host/host_standard_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/host/host_io.h"

namespace platform {

bool NamesTheJournalStream(const char* journal_stream,
                           unsigned long long device,
                           unsigned long long inode) {
  if (journal_stream == nullptr) return false;
  const char* end = journal_stream + std::strlen(journal_stream);
  unsigned long long named_device = 0;
  unsigned long long named_inode = 0;
  auto [colon, device_error] =
      std::from_chars(journal_stream, end, named_device);
  if (device_error != std::errc() || colon == end || *colon != ':') {
    return false;
  }
  auto [rest, inode_error] = std::from_chars(colon + 1, end, named_inode);
  return inode_error == std::errc() && rest == end && named_device == device &&
         named_inode == inode;
}

HostStandardStreams::HostStandardStreams(const Environment& environment) {
  // systemd sets the variable for the stream it connects; a program started
  // from there with standard error elsewhere inherits it, so the stream is
  // compared too.
  const char* journal_stream = environment.Get("JOURNAL_STREAM");
  struct stat status;
  is_error_the_journal_ =
      journal_stream != nullptr && fstat(STDERR_FILENO, &status) == 0 &&
      NamesTheJournalStream(journal_stream, status.st_dev, status.st_ino);
}

// Unbuffered, so that nothing waits in memory for an exit that flushes it.
bool HostStandardStreams::WriteOutput(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes) == bytes.size();
}

void HostStandardStreams::WriteError(std::string_view line, Severity severity) {
  if (!is_error_the_journal_) {
    WriteAll(STDERR_FILENO, line);
    return;
  }
  // The priority and the line in one write, so the journal sees one line.
  char prefixed[4096];
  const std::string_view priority = severity == Severity::kError     ? "<3>"
                                    : severity == Severity::kWarning ? "<4>"
                                                                     : "<5>";
  // A line too long for the buffer is cut, but keeps its line end, so that
  // the journal does not join it to the next one.
  const bool ends_line = !line.empty() && line.back() == '\n';
  const std::size_t room = sizeof prefixed - 3 - (ends_line ? 1 : 0);
  const std::size_t kept = std::min(line.size() - (ends_line ? 1 : 0), room);
  std::memcpy(prefixed, priority.data(), 3);
  std::memcpy(prefixed + 3, line.data(), kept);
  std::size_t length = kept + 3;
  if (ends_line) prefixed[length++] = '\n';
  WriteAll(STDERR_FILENO, std::string_view(prefixed, length));
}

}  // namespace platform
