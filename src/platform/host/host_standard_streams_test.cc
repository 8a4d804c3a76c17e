#include "platform/host/host_standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/fakes/memory_environment.h"

namespace platform {
namespace {

TEST(JournalStream, IsNamedByItsDeviceAndInode) {
  struct Case {
    const char* value;
    bool names_it;
  };
  const Case kCases[] = {
      {"8:1234", true},   {"8:1235", false}, {"9:1234", false},
      {"8:1234x", false}, {"8:", false},     {":1234", false},
      {"8 1234", false},  {"", false},       {nullptr, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.names_it, NamesTheJournalStream(c.value, 8, 1234))
        << (c.value ? c.value : "(unset)");
  }
}

// What standard error holds after the process writes an error and a note
// there, with JOURNAL_STREAM naming `journal` ("" for the file itself).
std::string WrittenToAFile(const std::string& journal,
                           const std::string& error = "tolv: error 53\n") {
  char pattern[] = "/tmp/tolv-stderr-XXXXXX";
  const int file = mkstemp(pattern);
  if (file < 0) return "no file";
  struct stat status;
  fstat(file, &status);
  const std::string itself =
      std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(file, STDERR_FILENO);
    MemoryEnvironment environment;
    environment.Set("JOURNAL_STREAM", journal.empty() ? itself : journal);
    HostStandardStreams streams(environment);
    streams.WriteError(error, Severity::kError);
    streams.WriteError("tolv: note: created\n", Severity::kNote);
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  close(file);
  std::ifstream in(pattern, std::ios::binary);
  std::string written(std::istreambuf_iterator<char>(in), {});
  unlink(pattern);
  return written;
}

TEST(JournalStream, GetsEachLinesPriorityAndNothingElseDoes) {
  EXPECT_EQ("<3>tolv: error 53\n<5>tolv: note: created\n", WrittenToAFile(""));
  // A variable inherited from a unit, but standard error elsewhere.
  EXPECT_EQ("tolv: error 53\ntolv: note: created\n", WrittenToAFile("0:1"));
}

TEST(JournalStream, CutsALongLineButKeepsItsLineEnd) {
  const std::string long_line = "tolv: " + std::string(5000, 'x') + "\n";
  const std::string written = WrittenToAFile("", long_line);
  const std::string note = "<5>tolv: note: created\n";
  ASSERT_EQ(4096 + note.size(), written.size());
  EXPECT_EQ("<3>tolv: xxx", written.substr(0, 12));
  EXPECT_EQ("x\n" + note, written.substr(4094));
}

}  // namespace
}  // namespace platform
