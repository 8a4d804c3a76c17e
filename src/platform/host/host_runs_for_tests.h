// Test helper: runs of the host layer as its tests make them.  A run gets
// its rights as a real one does (FileSystem::ActFor); what must not stay
// with the test process (a resource limit, another user, a session of its
// own) is done in a child, as a user that no account names where a test
// needs one.
#ifndef SRC_PLATFORM_HOST_HOST_RUNS_FOR_TESTS_H_
#define SRC_PLATFORM_HOST_HOST_RUNS_FOR_TESTS_H_

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fakes/memory_environment.h"
#include "platform/file_probes.h"
#include "platform/file_system.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {

/// Runs `body` in a forked child and returns its exit code, or 1000 + the
/// signal that ended it; -1 where no child could be made.
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

/// The same for a body that tells what it found: its words, as the child
/// wrote them to a pipe, read while it runs; where it ended otherwise than
/// by returning them, what the pipe had and how it ended.
inline std::string InChildTelling(const std::function<std::string()>& body) {
  int words[2];
  if (pipe(words) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(words[0]);
    const std::string told = body();
    for (std::size_t at = 0; at < told.size();) {
      const ssize_t count = write(words[1], told.data() + at, told.size() - at);
      if (count <= 0) _exit(1);
      at += static_cast<std::size_t>(count);
    }
    _exit(0);
  }
  close(words[1]);
  std::string told;
  char buffer[4096];
  for (ssize_t count; (count = read(words[0], buffer, sizeof buffer)) > 0;) {
    told.append(buffer, static_cast<std::size_t>(count));
  }
  close(words[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return told + " (no child)";
  if (WIFSIGNALED(status)) {
    told +=
        " (the child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  } else if (WEXITSTATUS(status) != 0) {
    told +=
        " (the child ended with " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  return told;
}

/// A user or group id for a test to give files to and to run as, one of
/// four (`which`, 0 to 3) for each test process: from 65000 up, which
/// Debian keeps free of accounts below nobody's 65534.  Two test processes
/// that get the same ones work in scratch directories of their own.
inline unsigned UnusedId(unsigned which) {
  return 65000 + static_cast<unsigned>(getpid()) % 100 * 4 + which;
}

/// Takes `user` and `group` for good, with no other group; false where it
/// can't (a test not run as root).
inline bool BecomeUser(unsigned user, unsigned group) {
  return setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0;
}

/// What a test sets up as root: a directory, a file's owner and mode, a
/// symbolic link, each given to `owner` and the group of the same id.
/// False where a call fails.
inline bool MakeDirectory(const std::string& path, unsigned owner,
                          unsigned mode) {
  return mkdir(path.c_str(), 0700) == 0 &&
         chown(path.c_str(), owner, owner) == 0 &&
         chmod(path.c_str(), mode) == 0;
}
inline bool Give(const std::string& path, unsigned owner, unsigned mode) {
  return chown(path.c_str(), owner, owner) == 0 &&
         chmod(path.c_str(), mode) == 0;
}
inline bool MakeLink(const std::string& path, const std::string& target,
                     unsigned owner) {
  return symlink(target.c_str(), path.c_str()) == 0 &&
         lchown(path.c_str(), owner, owner) == 0;
}

/// The rights a run gets for the configuration at the host path `config`
/// (missing or not), as FileSystem::ActFor decides them; null where it
/// refuses.
inline std::unique_ptr<Opener> OpenerFor(FileSystem& host,
                                         const std::string& config) {
  HostPath found = host.Resolve(config);
  std::unique_ptr<Opener> opener;
  if (host.ActFor(config, &found, &opener).is_refused()) return nullptr;
  return opener;
}

/// `path` named as a sysop would: upper-cased, with backslashes.
inline std::string DosNameOf(std::string path) {
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  return path;
}

/// What the tests' files hold where they hold a list: a start of "{NS",
/// as a display file's.
inline bool HoldsATestList(std::string_view start, std::int64_t) {
  return start.starts_with("{NS");
}
inline constexpr ContentTest kTestList = {16, HoldsATestList};

/// What a call gave, as a test compares it: the number, and `mark` after
/// it where the refusal's words hold it.
inline std::string Told(const Refusal& refusal, std::string_view mark = {}) {
  std::string told = std::to_string(static_cast<int>(refusal.number));
  if (!mark.empty() && refusal.words.find(mark) != std::string::npos) {
    told += " (" + std::string(mark) + ")";
  }
  return told;
}

/// The whole of a file open for reading, read as the caller log is: by
/// reads at offsets.
inline std::string ReadAll(InputFile& file) {
  std::string bytes;
  char buffer[7];
  std::size_t count = 0;
  while (file.ReadAt(static_cast<std::int64_t>(bytes.size()), buffer,
                     sizeof buffer, &count) == ErrorNumber::kNone &&
         count > 0) {
    bytes.append(buffer, count);
  }
  return bytes;
}

/// A plan as a test compares it: "in place (second name)".
inline std::string Named(const ReplacePlan& plan) {
  static constexpr const char* kActions[] = {"refuse", "make", "rename",
                                             "in place", "device"};
  static constexpr const char* kWhys[] = {"",
                                          "something else",
                                          "read-only",
                                          "may not write",
                                          "a directory",
                                          "not a file",
                                          "second name",
                                          "owner or group",
                                          "directory closed",
                                          "sticky directory",
                                          "mount point",
                                          "attributes"};
  std::string named = kActions[static_cast<int>(plan.action)];
  if (plan.why != ReplacePlan::Why::kNone) {
    named += std::string(" (") + kWhys[static_cast<int>(plan.why)] + ")";
  }
  if (plan.sets_owner) named += ", its owner given";
  if (plan.carries_attributes) named += ", its attributes carried";
  if (plan.loses_group) named += ", its group lost";
  return named;
}

/// Replaces the file at `name` whole with `bytes` as a run does: opened,
/// made where missing, held, prepared, committed and closed; the first
/// refusal, with its words.
inline Refusal ReplaceWhole(Opener& opener, const HostPath& name,
                            std::string_view bytes,
                            ReplacedUse use = ReplacedUse::kDisplayFile) {
  std::unique_ptr<ReplacedFile> file;
  if (Refusal refusal = opener.OpenReplaced(name, use, kTestList, &file);
      refusal.is_refused()) {
    return refusal;
  }
  bool has_changed = false;
  std::size_t written = 0;
  Refusal refusal = file->Create();
  if (!refusal.is_refused()) refusal = file->Hold(&has_changed);
  if (!refusal.is_refused()) refusal = file->Prepare(bytes, &written);
  if (!refusal.is_refused()) refusal = file->Commit(&written);
  const ErrorNumber closed = file->Close();
  if (!refusal.is_refused()) refusal.number = closed;
  return refusal;
}

// Holds `path` as a run holds its display file, in a child, for `hold`
// milliseconds; returns once the child has it.
inline pid_t HoldInChild(const std::string& path, int hold) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const MemoryEnvironment environment;
    HostFileSystem host(environment);
    const std::unique_ptr<Opener> run = OpenerFor(host, path);
    std::unique_ptr<ReplacedFile> file;
    bool has_changed = false;
    if (run == nullptr ||
        run->OpenReplaced(host.Resolve(path), ReplacedUse::kDisplayFile,
                          kTestList, &file)
            .is_refused() ||
        file->Hold(&has_changed).is_refused()) {
      _exit(1);
    }
    (void)!write(ready[1], "x", 1);
    usleep(static_cast<useconds_t>(hold) * 1000);
    _exit(0);
  }
  char byte;
  (void)!read(ready[0], &byte, 1);
  close(ready[0]);
  close(ready[1]);
  return pid;
}

/// A scratch directory and the rights that a run of its node (NODE.CFG,
/// missing) gets there as the test's own user: `run_`.  Devices are waited
/// for no longer than `wait`.
class HostRunTest : public HostScratchDirectoryTest {
 protected:
  explicit HostRunTest(std::chrono::milliseconds wait = kLongestWait)
      : host_(environment_, wait) {}
  void SetUp() override {
    HostScratchDirectoryTest::SetUp();
    if (HasFatalFailure()) return;
    run_ = OpenerFor(host_, Path("NODE.CFG"));
    ASSERT_NE(nullptr, run_);
  }
  std::string DosName(const std::string& relative) const {
    return DosNameOf(Path(relative));
  }

  MemoryEnvironment environment_;  // no drive letters
  HostFileSystem host_;
  std::unique_ptr<Opener> run_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_RUNS_FOR_TESTS_H_
