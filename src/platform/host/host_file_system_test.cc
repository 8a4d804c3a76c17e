#include "platform/host/host_file_system.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_process.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Runs `body` in a forked child, so that what it does to the process (a
// resource limit, another user) stays there.  Returns its exit code, or
// 1000 + the signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

class HostFileSystemTest : public HostScratchDirectoryTest {
 protected:
  // The place of `relative` named as a sysop would: upper-cased, with
  // backslashes.
  std::string DosName(const std::string& relative) const {
    std::string name = Upper(dir_ + "/" + relative);
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    return name;
  }

  // Looks the name up and opens it, as the file table does.
  int OpenForReading(const std::string& name, OpenedFile* file,
                     bool create_if_missing = false) {
    return static_cast<int>(
        host_.OpenForReading(host_.Resolve(name), create_if_missing, file));
  }
  int OpenForWriting(const std::string& name, OpenedFile* file) {
    return static_cast<int>(host_.OpenForWriting(host_.Resolve(name), file));
  }

  // Holds the file open for writing as `handle` and puts `bytes` in its
  // place, as a run does with its display file.
  static int Replace(HostFileSystem& host, int handle, std::string_view bytes,
                     std::size_t* written = nullptr) {
    FileIdentity held;
    std::size_t count = 0;
    if (const ErrorNumber refusal = host.Hold(handle, &held);
        refusal != ErrorNumber::kNone) {
      return static_cast<int>(refusal);
    }
    return static_cast<int>(
        host.ReplaceWhole(handle, bytes, written ? written : &count));
  }
  int Replace(int handle, std::string_view bytes,
              std::size_t* written = nullptr) {
    return Replace(host_, handle, bytes, written);
  }
  // Replaces the file at `path` (as written) whole, as --json does.
  int ReplaceAt(const std::string& path, std::string_view bytes) {
    ReplaceTarget target;
    if (const ErrorNumber refusal = host_.OpenDirectoryFor(path, &target);
        refusal != ErrorNumber::kNone) {
      return static_cast<int>(refusal);
    }
    const ErrorNumber refusal =
        host_.ReplaceIn(target.directory, target.name, bytes);
    EXPECT_EQ(0, host_.Close(target.directory));
    return static_cast<int>(refusal);
  }
  static ino_t InodeOf(const std::string& path) {
    struct stat status = {};
    stat(path.c_str(), &status);
    return status.st_ino;
  }

  // The whole file, read as the caller log is: by reads at offsets.
  std::string ReadAll(const std::string& name, int* error_number) {
    OpenedFile file;
    *error_number = OpenForReading(name, &file);
    if (*error_number != 0) return "";
    std::string bytes;
    char buffer[7];
    std::size_t count = 0;
    while (host_.ReadAt(file.handle, static_cast<std::int64_t>(bytes.size()),
                        buffer, sizeof buffer, &count) == 0 &&
           count > 0) {
      bytes.append(buffer, count);
    }
    EXPECT_EQ(0, host_.Close(file.handle));
    return bytes;
  }

  MemoryEnvironment environment_;  // no drive letters
  HostFileSystem host_{environment_};
};

TEST_F(HostFileSystemTest, FindsEachPartOfAPathWhateverItsCase) {
  Put("examples/tolv1.cfg", "config");
  Put("Logs/Callers.Log", "log");
  const std::string kCases[][2] = {
      {DosName("EXAMPLES/TOLV1.CFG"), "config"},
      {Upper(dir_) + "/EXAMPLES/TOLV1.CFG", "config"},
      {DosName("LOGS/CALLERS.LOG"), "log"},
      {dir_ + "\\Logs\\.\\..\\LOGS\\\\CALLERS.LOG", "log"},
      {dir_ + "/examples/tolv1.cfg", "config"},
  };
  for (const auto& [name, want] : kCases) {
    int error_number = -1;
    EXPECT_EQ(want, ReadAll(name, &error_number)) << name;
    EXPECT_EQ(0, error_number) << name;
  }

  // A relative name starts in the current directory.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  int error_number = -1;
  const std::string got = ReadAll("EXAMPLES\\TOLV1.CFG", &error_number);
  const std::string got_dotted = ReadAll(".\\LOGS\\CALLERS.LOG", &error_number);
  fs::current_path(before);
  EXPECT_EQ("config", got);
  EXPECT_EQ("log", got_dotted);
}

TEST_F(HostFileSystemTest, OfSeveralSpellingsTakesTheFirstInByteOrder) {
  Put("notes.TXT", "small");
  Put("Notes.txt", "capital");
  Put("NOTES.txT", "first");
  Put("data/X", "from data");
  Put("Data/X", "from Data");
  int error_number = -1;
  EXPECT_EQ("first", ReadAll(DosName("NOTES.TXT"), &error_number));
  EXPECT_EQ("from Data", ReadAll(DosName("DATA/X"), &error_number));
  // An exact spelling wins over one earlier in byte order.
  EXPECT_EQ("small", ReadAll(dir_ + "/notes.TXT", &error_number));
}

TEST_F(HostFileSystemTest, TellsWhenTwoNamesFindOneFile) {
  Put("logs/callers.log", "log");
  Put("other.log", "log");
  ASSERT_EQ(0, link(Path("logs/callers.log").c_str(), Path("linked").c_str()));
  auto same = [&](const std::string& name, const std::string& other) {
    return AreTheSameFile(host_.Resolve(name), host_.Resolve(other));
  };
  EXPECT_TRUE(
      same(DosName("LOGS/CALLERS.LOG"), Path("logs/../logs/callers.log")));
  EXPECT_TRUE(same(DosName("LOGS/CALLERS.LOG"), Path("linked")));
  EXPECT_FALSE(same(DosName("LOGS/CALLERS.LOG"), DosName("OTHER.LOG")));
  // A file yet to be created is known by where it will be.
  EXPECT_TRUE(same(DosName("LOGS/NEW.LOG"), dir_ + "/./logs//NEW.LOG"));
  EXPECT_FALSE(same(DosName("LOGS/NEW.LOG"), DosName("NEW.LOG")));
  EXPECT_FALSE(same(DosName("NEW.LOG"), DosName("OTHER.LOG")));
  EXPECT_FALSE(same(DosName("NODIR/X"), DosName("NODIR/X")));
  EXPECT_FALSE(same("/dev/null", "/dev/null"));
  // A link that leads to a file yet to be created is that file, however
  // many links and spellings lead there.
  fs::create_directories(Path("links"));
  ASSERT_EQ(0, symlink("../logs/NEW.LOG", Path("links/to-new").c_str()));
  ASSERT_EQ(0, symlink("to-new", Path("links/TO-TO-NEW").c_str()));
  EXPECT_TRUE(same(DosName("LINKS/TO-NEW"), DosName("LOGS/NEW.LOG")));
  EXPECT_TRUE(same(DosName("LOGS/NEW.LOG"), DosName("LINKS/TO-TO-NEW")));
  EXPECT_FALSE(same(DosName("LINKS/TO-NEW"), DosName("NEW.LOG")));
  EXPECT_EQ(Path("links/../logs/NEW.LOG"),
            host_.Resolve(DosName("LINKS/TO-NEW")).path);
}

TEST_F(HostFileSystemTest, CreatesTheUpperCasedNameAndKeepsExistingOnes) {
  fs::create_directories(Path("display"));
  OpenedFile file;
  // Names come upper-cased from the file table; these are not, to show
  // that the created name is upper-cased here all the same.
  ASSERT_EQ(0, OpenForWriting(dir_ + "\\DISPLAY\\recent.bbs", &file));
  EXPECT_EQ(FileKind::kDisk, file.kind);
  std::size_t written = 0;
  EXPECT_EQ(0, Replace(file.handle, "new", &written));
  EXPECT_EQ(3u, written);
  EXPECT_EQ(0, host_.Close(file.handle));
  EXPECT_EQ(std::set<std::string>{"RECENT.BBS"}, Listing("display"));

  ASSERT_EQ(0, OpenForReading(dir_ + "/Display/Callers.log", &file, true));
  EXPECT_EQ(0, host_.Close(file.handle));
  EXPECT_EQ((std::set<std::string>{"RECENT.BBS", "CALLERS.LOG"}),
            Listing("display"));
  EXPECT_EQ("", Get("display/CALLERS.LOG"));

  // An existing file is replaced under its own spelling, and no second
  // spelling of it appears.
  Put("old/Yesterday.bbs", "yesterday");
  ASSERT_EQ(0, OpenForWriting(DosName("OLD/YESTERDAY.BBS"), &file));
  EXPECT_EQ(0, Replace(file.handle, "NEW"));
  EXPECT_EQ(0, host_.Close(file.handle));
  ASSERT_EQ(0, OpenForReading(DosName("OLD/YESTERDAY.BBS"), &file, true));
  EXPECT_EQ(0, host_.Close(file.handle));
  EXPECT_EQ(std::set<std::string>{"Yesterday.bbs"}, Listing("old"));
  EXPECT_EQ("NEW", Get("old/Yesterday.bbs"));
}

TEST_F(HostFileSystemTest, RefusalsAreNumberedByTheirCause) {
  Put("FILE.TXT", "a file");
  fs::create_directories(Path("SUB"));
  enum Call { kRead, kWrite, kCreate };
  struct Case {
    std::string name;
    Call call;
    int error_number;
  };
  const Case kCases[] = {
      {DosName("MISSING.CFG"), kRead, 53},
      {DosName("NODIR/X"), kRead, 76},
      {DosName("NODIR/X"), kWrite, 76},
      {DosName("NODIR/X"), kCreate, 76},
      {DosName("NODIR/DEEPER/X"), kWrite, 76},
      {DosName("FILE.TXT/X"), kRead, 76},
      {DosName("FILE.TXT/X"), kWrite, 76},
      {DosName("FILE.TXT/X"), kCreate, 76},
      {DosName("SUB"), kRead, 75},
      {DosName("SUB"), kWrite, 75},
      {DosName("SUB/"), kRead, 75},
      {dir_, kRead, 75},
      {"C:\\X", kRead, 68},
      {"C:\\X", kWrite, 68},
      {"c:x", kCreate, 68},
  };
  for (const Case& c : kCases) {
    OpenedFile file;
    int got = 0;
    switch (c.call) {
      case kRead:
        got = OpenForReading(c.name, &file);
        break;
      case kWrite:
        got = OpenForWriting(c.name, &file);
        break;
      case kCreate:
        got = OpenForReading(c.name, &file, true);
        break;
    }
    EXPECT_EQ(c.error_number, got) << c.name << " call " << c.call;
    if (got == 0) host_.Close(file.handle);
  }
  EXPECT_EQ((std::set<std::string>{"FILE.TXT", "SUB"}), Listing(""));
  EXPECT_TRUE(Listing("SUB").empty());
}

TEST_F(HostFileSystemTest, DiskFileIsReadAtOffsetsAndReplacedWhileOthersRead) {
  OpenedFile writer;
  ASSERT_EQ(0, OpenForWriting(DosName("SHARED.LOG"), &writer));
  EXPECT_EQ(0, Replace(writer.handle, "0123456789"));
  EXPECT_EQ(0, host_.Close(writer.handle));
  // Nothing excludes a second open of the same file meanwhile.
  OpenedFile reader;
  ASSERT_EQ(0, OpenForReading(DosName("SHARED.LOG"), &reader));
  std::int64_t length = 0;
  EXPECT_EQ(0, host_.Length(reader.handle, &length));
  EXPECT_EQ(10, length);
  char buffer[8];
  std::size_t count = 0;
  EXPECT_EQ(0, host_.ReadAt(reader.handle, 6, buffer, sizeof buffer, &count));
  EXPECT_EQ("6789", std::string(buffer, count));
  EXPECT_EQ(0, host_.ReadAt(reader.handle, 99, buffer, sizeof buffer, &count));
  EXPECT_EQ(0u, count);

  // Replaced meanwhile, the file keeps the whole old text for a reader
  // that has it open, and the next reader finds the whole new one.
  ASSERT_EQ(0, OpenForWriting(DosName("SHARED.LOG"), &writer));
  EXPECT_EQ(0, Replace(writer.handle, "0123"));
  EXPECT_EQ(0, host_.Close(writer.handle));
  EXPECT_EQ(0, host_.Length(reader.handle, &length));
  EXPECT_EQ(10, length);
  EXPECT_EQ(0, host_.ReadAt(reader.handle, 6, buffer, sizeof buffer, &count));
  EXPECT_EQ("6789", std::string(buffer, count));
  EXPECT_EQ(0, host_.Close(reader.handle));
  EXPECT_EQ("0123", Get("SHARED.LOG"));
  EXPECT_EQ(std::set<std::string>{"SHARED.LOG"}, Listing(""));
  EXPECT_EQ(51, host_.Close(reader.handle));
}

TEST_F(HostFileSystemTest, CharacterDeviceHasNoLengthAndCantBeCut) {
  OpenedFile null_device;
  ASSERT_EQ(0, OpenForReading("/DEV/NULL", &null_device));
  EXPECT_EQ(FileKind::kDevice, null_device.kind);
  std::int64_t length = -1;
  EXPECT_EQ(0, host_.Length(null_device.handle, &length));
  EXPECT_EQ(0, length);
  char buffer[4];
  std::size_t count = 1;
  EXPECT_EQ(0, host_.ReadAt(null_device.handle, 1000, buffer, 4, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, host_.Close(null_device.handle));

  // /dev/zero reads where it stands: an offset far beyond any end still
  // gives bytes.
  OpenedFile zero_device;
  ASSERT_EQ(0, OpenForReading("/dev/zero", &zero_device));
  EXPECT_EQ(0, host_.ReadAt(zero_device.handle, 1 << 30, buffer, 4, &count));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(0, host_.Close(zero_device.handle));
}

TEST_F(HostFileSystemTest, AFileSizeLimitLeavesTheFileAsItWas) {
  // Replaced by a rename, and written in place where it has a second name
  // (which must show the new text too): either way the limit is refused
  // before a byte of the old text changes, and nothing is left beside it.
  for (const bool has_two_names : {false, true}) {
    SCOPED_TRACE(has_two_names ? "two names" : "one name");
    fs::remove_all(Path("node"));
    Put("node/RECENT.BBS", "yesterday's list");
    if (has_two_names) {
      ASSERT_EQ(0, link(Path("node/RECENT.BBS").c_str(),
                        Path("node/OTHER.BBS").c_str()));
    }
    const std::string name = DosName("NODE/RECENT.BBS");
    for (const rlim_t limit : {rlim_t{10}, rlim_t{24}}) {
      const int code = InChild([&] {
        // As a shell would leave it; main changes it first thing.
        std::signal(SIGXFSZ, SIG_DFL);
        IgnoreSignalsOfFailedWrites();
        const rlimit limits{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &limits) != 0) return 90;
        HostFileSystem host(environment_);
        OpenedFile file;
        if (host.OpenForWriting(host.Resolve(name), &file) != 0) return 91;
        return Replace(host, file.handle, "0123456789ABCDEFGHIJKLMNO");
      });
      EXPECT_EQ(61, code) << "(1000 + n: killed by signal n)";
      EXPECT_EQ("yesterday's list", Get("node/RECENT.BBS"));
      if (has_two_names) {
        EXPECT_EQ("yesterday's list", Get("node/OTHER.BBS"));
      }
      EXPECT_EQ(has_two_names ? 2u : 1u, Listing("node").size());
    }
    // Within the limit, both names show the new text.
    OpenedFile file;
    ASSERT_EQ(0, OpenForWriting(name, &file));
    EXPECT_EQ(0, Replace(file.handle, "the new list"));
    EXPECT_EQ(0, host_.Close(file.handle));
    EXPECT_EQ("the new list", Get("node/RECENT.BBS"));
    if (has_two_names) {
      EXPECT_EQ("the new list", Get("node/OTHER.BBS"));
    }
  }
}

TEST_F(HostFileSystemTest, ReplacesTheFileHeldKeepingItsModeAndGroup) {
  Put("RECENT.BBS", "old");
  ASSERT_EQ(0, chmod(Path("RECENT.BBS").c_str(), 0640));
  // A group of the run's own other than its first, where it has one.
  gid_t groups[64];
  const int count = getgroups(64, groups);
  const gid_t group = count > 1 ? groups[count - 1] : getegid();
  ASSERT_EQ(0,
            chown(Path("RECENT.BBS").c_str(), static_cast<uid_t>(-1), group));
  const ino_t old_inode = InodeOf(Path("RECENT.BBS"));
  // A reader that has the old file open keeps it whole.
  const int reader = open(Path("RECENT.BBS").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  OpenedFile file;
  ASSERT_EQ(0, OpenForWriting(DosName("RECENT.BBS"), &file));
  EXPECT_EQ(0, Replace(file.handle, "the new list"));
  EXPECT_EQ(0, host_.Close(file.handle));
  EXPECT_EQ("the new list", Get("RECENT.BBS"));
  EXPECT_NE(old_inode, InodeOf(Path("RECENT.BBS")));
  char old[8] = {};
  EXPECT_EQ(3, pread(reader, old, sizeof old, 0));
  EXPECT_EQ("old", std::string(old));
  close(reader);
  struct stat status = {};
  ASSERT_EQ(0, stat(Path("RECENT.BBS").c_str(), &status));
  EXPECT_EQ(0640u, status.st_mode & 07777);
  EXPECT_EQ(group, status.st_gid);
  EXPECT_EQ(std::set<std::string>{"RECENT.BBS"}, Listing(""));
}

TEST_F(HostFileSystemTest, RemovesWhatAKilledRunLeftButNotWhatALiveOneHas) {
  // Two names of the kind a run killed between naming its new file and
  // renaming it leaves: the first is no live run's and goes; the second is
  // held by one and stays.
  Put("RECENT.BBS", "old");
  Put(".RECENT.BBS.tolv-0", "a killed run's");
  Put(".RECENT.BBS.tolv-1", "a live run's");
  const int live = open(Path(".RECENT.BBS.tolv-1").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  const pid_t holder = fork();
  if (holder == 0) {
    flock(live, LOCK_EX);
    pause();
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  close(live);
  // Until the child has the lock.
  for (int tries = 0; tries < 1000; ++tries) {
    const int probe = open(Path(".RECENT.BBS.tolv-1").c_str(), O_RDONLY);
    const bool is_locked = flock(probe, LOCK_SH | LOCK_NB) != 0;
    close(probe);
    if (is_locked) break;
    usleep(1000);
  }
  OpenedFile file;
  ASSERT_EQ(0, OpenForWriting(DosName("RECENT.BBS"), &file));
  EXPECT_EQ(0, Replace(file.handle, "new"));
  EXPECT_EQ(0, host_.Close(file.handle));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ("new", Get("RECENT.BBS"));
  EXPECT_EQ((std::set<std::string>{"RECENT.BBS", ".RECENT.BBS.tolv-1"}),
            Listing(""));
  EXPECT_EQ("a live run's", Get(".RECENT.BBS.tolv-1"));
}

TEST_F(HostFileSystemTest, AHoldTakesTheFileThatAnotherRunPutInThePlace) {
  // Opened, then replaced by another run before this one holds it: the
  // hold is of the new file, so that the runs stay in turn and this run's
  // list replaces the other's.
  Put("RECENT.BBS", "old");
  OpenedFile late;
  ASSERT_EQ(0, OpenForWriting(DosName("RECENT.BBS"), &late));
  HostFileSystem other(environment_);
  OpenedFile first;
  ASSERT_EQ(0,
            other.OpenForWriting(other.Resolve(DosName("RECENT.BBS")), &first));
  EXPECT_EQ(0, Replace(other, first.handle, "the first run's"));
  EXPECT_EQ(0, other.Close(first.handle));
  FileIdentity held;
  ASSERT_EQ(0, host_.Hold(late.handle, &held));
  EXPECT_EQ(InodeOf(Path("RECENT.BBS")), held.inode);
  EXPECT_NE(late.identity, held);
  std::size_t written = 0;
  EXPECT_EQ(0, host_.ReplaceWhole(late.handle, "the second run's", &written));
  EXPECT_EQ(0, host_.Close(late.handle));
  EXPECT_EQ("the second run's", Get("RECENT.BBS"));
}

TEST_F(HostFileSystemTest, TooManyOpenFilesIs67) {
  Put("A.TXT", "a");
  // The exact name needs no descriptor until the open; the DOS name needs
  // one to list /tmp, and a failing listing is no missing name.
  for (const std::string& name : {Path("A.TXT"), DosName("A.TXT")}) {
    const int code = InChild([&] {
      HostFileSystem host(environment_);
      // Under UndefinedBehaviorSanitizer the first member call on a type
      // checks the object, and that check needs a pipe of its own: make it
      // before the limit, and lift the limit again before the destructor.
      OpenedFile unused;
      host.OpenForReading(host.Resolve(Path("NO SUCH FILE")), false, &unused);
      rlimit old_limit;
      if (getrlimit(RLIMIT_NOFILE, &old_limit) != 0) return 91;
      // Allow only the descriptors already open.
      const int next_fd = dup(0);
      if (next_fd < 0) return 90;
      close(next_fd);
      rlimit limit = old_limit;
      limit.rlim_cur = static_cast<rlim_t>(next_fd);
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 91;
      OpenedFile file;
      const ErrorNumber refusal =
          host.OpenForReading(host.Resolve(name), false, &file);
      if (setrlimit(RLIMIT_NOFILE, &old_limit) != 0) return 92;
      return static_cast<int>(refusal);
    });
    EXPECT_EQ(67, code) << name;
  }
}

TEST_F(HostFileSystemTest, ReadOnlyFileOpenedForWritingIs75AndKeepsItsContent) {
  // No write permission for anyone is the host's read-only attribute, for
  // root too, who may write any file.
  Put("DISPLAY.BBS", "yesterday's list\r\n");
  ASSERT_EQ(0, chmod(Path("DISPLAY.BBS").c_str(), 0444));
  OpenedFile file;
  EXPECT_EQ(75, OpenForWriting(DosName("DISPLAY.BBS"), &file));
  EXPECT_EQ("yesterday's list\r\n", Get("DISPLAY.BBS"));
  // One write permission bit is enough to be no read-only file.
  ASSERT_EQ(0, chmod(Path("DISPLAY.BBS").c_str(), 0464));
  if (geteuid() == 0) {
    ASSERT_EQ(0, OpenForWriting(DosName("DISPLAY.BBS"), &file));
    EXPECT_EQ(0, host_.Close(file.handle));
  }
}

TEST_F(HostFileSystemTest, TellsWhetherAFileMayBeWrittenWithoutTouchingIt) {
  Put("DISPLAY.BBS", "yesterday's list\r\n");
  Put("READONLY.BBS", "kept\r\n");
  ASSERT_EQ(0, chmod(Path("READONLY.BBS").c_str(), 0444));
  fs::create_directories(Path("SUB"));
  const auto may_write = [&](const std::string& name, WriteKind kind) {
    std::string why;
    return static_cast<int>(host_.MayWrite(host_.Resolve(name), kind, &why));
  };
  struct Case {
    std::string name;
    WriteKind kind;
    int refusal;
  };
  const Case kCases[] = {
      {DosName("DISPLAY.BBS"), WriteKind::kInPlace, 0},
      {DosName("NEW.BBS"), WriteKind::kInPlace, 0},
      {DosName("NODIR/NEW.BBS"), WriteKind::kInPlace, 76},
      {DosName("SUB"), WriteKind::kInPlace, 75},
      {DosName("SUB"), WriteKind::kWhole, 75},
      // Read-only for root too; replaced whole, its directory decides.
      {DosName("READONLY.BBS"), WriteKind::kInPlace, 75},
      {DosName("READONLY.BBS"), WriteKind::kWhole, 0},
      {"C:\\X", WriteKind::kInPlace, 68},
      {"/dev/null", WriteKind::kInPlace, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.refusal, may_write(c.name, c.kind)) << c.name;
  }
  // Another user may write neither root's file nor in root's directory.
  if (geteuid() == 0) {
    ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
    const int code = InChild([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0) return 99;
      // One bit for each refusal with 75: an exit code has 8 bits.
      return (may_write(DosName("DISPLAY.BBS"), WriteKind::kInPlace) == 75) |
             (may_write(DosName("NEW.BBS"), WriteKind::kInPlace) == 75) << 1 |
             (may_write(DosName("DISPLAY.BBS"), WriteKind::kWhole) == 75) << 2;
    });
    EXPECT_EQ(7, code);
  }
  // What is there is told apart: a directory, a disk file, a pipe.
  ASSERT_EQ(0, mkfifo(Path("FIFO").c_str(), 0644));
  EXPECT_EQ(0, may_write(DosName("FIFO"), WriteKind::kInPlace));
  for (const auto& [name, is_disk_file, is_directory] :
       {std::tuple{"SUB", false, true}, std::tuple{"DISPLAY.BBS", true, false},
        std::tuple{"FIFO", false, false}}) {
    const HostPath found = host_.Resolve(DosName(name));
    EXPECT_EQ(is_disk_file, found.is_disk_file) << name;
    EXPECT_EQ(is_directory, found.is_directory) << name;
  }
  // Nothing was made, emptied or changed.
  EXPECT_EQ(
      (std::set<std::string>{"DISPLAY.BBS", "FIFO", "READONLY.BBS", "SUB"}),
      Listing(""));
  EXPECT_EQ("yesterday's list\r\n", Get("DISPLAY.BBS"));
}

TEST_F(HostFileSystemTest, DriveLettersLeadWhereTheirVariablesSay) {
  Put("Drive_C/BBS/caller", "log");
  Put("Drive_C/HEADER.TXT", "header");
  MemoryEnvironment environment;
  environment.Set("TOLV_DRIVE_C", dir_ + "/Drive_C");
  environment.Set("TOLV_DRIVE_D", "");
  environment.Set("TOLV_DRIVE_E", "Drive_C");
  environment.Set("TOLV_DRIVE_F", dir_ + "/no such drive");
  HostFileSystem host(environment);
  struct Case {
    std::string name;
    std::string path;  // where it leads; empty: nowhere
    int refusal;
  };
  const Case kCases[] = {
      {"C:\\BBS\\CALLER", dir_ + "/Drive_C/BBS/caller", 0},
      {"c:/bbs/caller", dir_ + "/Drive_C/BBS/caller", 0},
      // No separator after the colon: the drive's root all the same.
      {"C:HEADER.TXT", dir_ + "/Drive_C/HEADER.TXT", 0},
      {"C:BBS\\NEW.BBS", dir_ + "/Drive_C/BBS/NEW.BBS", 0},
      {"C:\\NODIR\\X", dir_ + "/Drive_C/NODIR/X", 76},
      // Unset, empty, relative: no such drive.
      {"B:\\X", "", 68},
      {"D:\\X", "", 68},
      {"E:\\BBS\\CALLER", "", 68},
      // A mapped directory that isn't there is a missing path.
      {"F:\\X", dir_ + "/no such drive/X", 76},
  };
  for (const Case& c : kCases) {
    const HostPath found = host.Resolve(c.name);
    EXPECT_EQ(c.path, found.path) << c.name;
    EXPECT_EQ(c.refusal, found.refusal) << c.name;
  }
  OpenedFile file;
  ASSERT_EQ(0,
            host.OpenForReading(host.Resolve("C:\\BBS\\CALLER"), false, &file));
  EXPECT_EQ(0, host.Close(file.handle));
  EXPECT_EQ(68, host.OpenForReading(host.Resolve("D:X"), false, &file));
  // The mapped directory is used as written: its own spelling is not
  // looked up again in any case.
  environment.Set("TOLV_DRIVE_C", dir_ + "/DRIVE_C");
  EXPECT_EQ(76, host.Resolve("C:\\HEADER.TXT").refusal);
}

TEST_F(HostFileSystemTest, PipesAreOpenedWithoutWaiting) {
  // As main leaves it, so that a reader going away fails the write.
  IgnoreSignalsOfFailedWrites();
  ASSERT_EQ(0, mkfifo(Path("FIFO").c_str(), 0644));
  // Nothing writes it: it opens at once and reads as empty.
  OpenedFile reader;
  ASSERT_EQ(0, OpenForReading(DosName("FIFO"), &reader));
  EXPECT_EQ(FileKind::kDevice, reader.kind);
  char buffer[8];
  std::size_t count = 1;
  EXPECT_EQ(0, host_.ReadAt(reader.handle, 0, buffer, sizeof buffer, &count));
  EXPECT_EQ(0u, count);
  // Something reads it now: it is written, and once the reader is gone a
  // write fails as a device does, without the signal that ends a process.
  OpenedFile writer;
  ASSERT_EQ(0, OpenForWriting(DosName("FIFO"), &writer));
  EXPECT_EQ(FileKind::kDevice, writer.kind);
  // Replaced, it is written where it is.
  EXPECT_EQ(0, Replace(writer.handle, "{NS\r\n"));
  EXPECT_EQ(0, host_.Close(reader.handle));
  EXPECT_EQ(57, Replace(writer.handle, "more\r\n"));
  EXPECT_EQ(0, host_.Close(writer.handle));
  EXPECT_TRUE(fs::is_fifo(Path("FIFO")));
  // Nothing reads it: no such device, at once.
  EXPECT_EQ(68, OpenForWriting(DosName("FIFO"), &writer));
}

TEST_F(HostFileSystemTest, ReplacesAFileWholeAndLeavesNothingBehind) {
  Put("web/callers.json", "old");
  Put("web/target.json", "the link's");
  ASSERT_EQ(0, symlink("target.json", Path("web/link.json").c_str()));
  // As written: no other spelling is looked for.
  EXPECT_FALSE(host_.ResolveAsWritten(Path("web/CALLERS.JSON")).exists);
  ASSERT_EQ(0, ReplaceAt(Path("web/callers.json"), "{\"new\": true}"));
  EXPECT_EQ("{\"new\": true}", Get("web/callers.json"));
  // A link of the run's own user is followed: the file it leads to is
  // replaced, and the link stays a link.
  ASSERT_EQ(0, ReplaceAt(Path("web/link.json"), "list"));
  EXPECT_EQ("list", Get("web/target.json"));
  EXPECT_TRUE(fs::is_symlink(Path("web/link.json")));
  // A refusal changes nothing, and leaves no new file.
  EXPECT_EQ(76, ReplaceAt(Path("nodir/x.json"), "x"));
  // A pipe (or a device) is written as it is, never renamed over.  A pipe
  // of the test's own: were the code wrong, a device renamed over by root
  // would be gone from the machine.
  ASSERT_EQ(0, mkfifo(Path("web/pipe.json").c_str(), 0644));
  const int reader = open(Path("web/pipe.json").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(0, ReplaceAt(Path("web/pipe.json"), "piped"));
  char got[8] = {};
  EXPECT_EQ(5, read(reader, got, sizeof got));
  close(reader);
  EXPECT_EQ("piped", std::string(got));
  EXPECT_TRUE(fs::is_fifo(Path("web/pipe.json")));
  EXPECT_EQ((std::set<std::string>{"callers.json", "link.json", "pipe.json",
                                   "target.json"}),
            Listing("web"));
}

// Holds `path` for writing in a child for `hold` milliseconds; returns once
// the child has it.
pid_t HoldInChild(const std::string& path, int hold) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const MemoryEnvironment environment;
    HostFileSystem host(environment);
    OpenedFile file;
    FileIdentity held;
    if (host.OpenForWriting(host.Resolve(path), &file) != 0 ||
        host.Hold(file.handle, &held) != 0) {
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

TEST_F(HostFileSystemTest, AFileHeldIsHeldUntilItIsClosed) {
  Put("SHARED.BBS", "old");
  const std::string name = DosName("SHARED.BBS");
  // Held past the wait: 70, and nothing of the file is touched.
  pid_t holder = HoldInChild(Path("SHARED.BBS"), 2000);
  ASSERT_GT(holder, 0);
  HostFileSystem impatient(environment_, std::chrono::milliseconds(100));
  OpenedFile file;
  ASSERT_EQ(0, impatient.OpenForWriting(impatient.Resolve(name), &file));
  FileIdentity held;
  EXPECT_EQ(70, impatient.Hold(file.handle, &held));
  EXPECT_EQ(0, impatient.Close(file.handle));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ("old", Get("SHARED.BBS"));
  // Let go within the wait: the hold is taken as soon as it is free.
  holder = HoldInChild(Path("SHARED.BBS"), 200);
  ASSERT_GT(holder, 0);
  HostFileSystem patient(environment_, std::chrono::seconds(20));
  ASSERT_EQ(0, patient.OpenForWriting(patient.Resolve(name), &file));
  EXPECT_EQ(0, patient.Hold(file.handle, &held));
  EXPECT_EQ(0, patient.Close(file.handle));
  waitpid(holder, nullptr, 0);
  // Reading takes no hold and waits for none.
  holder = HoldInChild(Path("SHARED.BBS"), 2000);
  EXPECT_EQ(0, impatient.OpenForReading(impatient.Resolve(name), false, &file));
  EXPECT_EQ(0, impatient.Close(file.handle));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

TEST_F(HostFileSystemTest, ListsTheNamesInADirectory) {
  Put("BBS/CALLERS.LOG", "log");
  Put("BBS/callers.log", "");
  Put("BBS/SUB/INNER.TXT", "");
  ASSERT_EQ(0, mkfifo(Path("BBS/PIPE").c_str(), 0644));
  std::vector<std::string> names = {"left over"};
  ASSERT_EQ(0, host_.ListNames(Path("BBS/"), &names));
  EXPECT_EQ(
      (std::set<std::string>{"CALLERS.LOG", "callers.log", "SUB", "PIPE"}),
      std::set<std::string>(names.begin(), names.end()));
  EXPECT_EQ(4u, names.size());
  // A directory that isn't there, and one that is a file.
  EXPECT_EQ(76, host_.ListNames(Path("NONE/"), &names));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(76, host_.ListNames(Path("BBS/CALLERS.LOG/"), &names));
}

TEST_F(HostFileSystemTest, TellsWhetherAnotherRunHoldsAFileAndHoldsNone) {
  Put("SHARED.BBS", "old");
  const HostPath shared = host_.Resolve(DosName("SHARED.BBS"));
  bool is_held = true;
  EXPECT_EQ(0, host_.IsHeld(shared, &is_held));
  EXPECT_FALSE(is_held);
  // Asking kept no hold: a run that doesn't wait at all takes it, and is
  // then another run to the next ask.
  HostFileSystem impatient(environment_, std::chrono::milliseconds(0));
  OpenedFile file;
  ASSERT_EQ(0, impatient.OpenForWriting(shared, &file));
  FileIdentity held;
  EXPECT_EQ(0, impatient.Hold(file.handle, &held));
  EXPECT_EQ(0, host_.IsHeld(shared, &is_held));
  EXPECT_TRUE(is_held);
  EXPECT_EQ(0, impatient.Close(file.handle));
  // Held by another process, until it ends.
  const pid_t holder = HoldInChild(Path("SHARED.BBS"), 5000);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(0, host_.IsHeld(shared, &is_held));
  EXPECT_TRUE(is_held);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(0, host_.IsHeld(shared, &is_held));
  EXPECT_FALSE(is_held);
  EXPECT_EQ("old", Get("SHARED.BBS"));
  // No file, or a pipe, which asking must not open: not held.
  ASSERT_EQ(0, mkfifo(Path("PIPE").c_str(), 0644));
  for (const char* name : {"NONE.BBS", "PIPE"}) {
    is_held = true;
    EXPECT_EQ(0, host_.IsHeld(host_.Resolve(DosName(name)), &is_held));
    EXPECT_FALSE(is_held) << name;
  }
}

TEST_F(HostFileSystemTest, AllTheReadsOfAPipeShareOneDeadline) {
  // A writer that gives a byte every 50 ms, each well within the wait,
  // for 3 s: the reads together may take no longer than the wait.
  ASSERT_EQ(0, mkfifo(Path("TRICKLE").c_str(), 0644));
  HostFileSystem impatient(environment_, std::chrono::milliseconds(400));
  OpenedFile reader;
  ASSERT_EQ(0, impatient.OpenForReading(impatient.Resolve(DosName("TRICKLE")),
                                        false, &reader));
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = open(Path("TRICKLE").c_str(), O_WRONLY);
    for (int byte = 0; fd >= 0 && byte < 60; ++byte) {
      if (write(fd, "x", 1) != 1) break;
      usleep(50 * 1000);
    }
    _exit(0);
  }
  ASSERT_GT(writer, 0);
  const auto start = std::chrono::steady_clock::now();
  ErrorNumber refusal = ErrorNumber::kNone;
  std::size_t total = 0;
  for (std::size_t count = 1; refusal == ErrorNumber::kNone && total < 60;
       total += count) {
    char byte;
    refusal = impatient.ReadAt(reader.handle, 0, &byte, 1, &count);
    if (refusal == ErrorNumber::kNone && count == 0) {
      usleep(1000);  // no writer yet, or between its bytes
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(57, refusal) << total << " bytes read";
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_EQ(0, impatient.Close(reader.handle));
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
}

TEST_F(HostFileSystemTest, FromTheHoldToTheCloseASignalToEndWaits) {
  // A child holds the file, is sent SIGTERM, then writes the file whole:
  // it ends by the signal only at the close, with the file whole.
  Put("DISPLAY.BBS", "old");
  const std::string name = DosName("DISPLAY.BBS");
  const int end = InChild([&] {
    HostFileSystem host(environment_);
    OpenedFile file;
    FileIdentity held;
    if (host.OpenForWriting(host.Resolve(name), &file) != 0 ||
        host.Hold(file.handle, &held) != 0) {
      return 1;
    }
    kill(getpid(), SIGTERM);
    std::size_t written = 0;
    if (host.ReplaceWhole(file.handle, "whole", &written) != 0) return 2;
    host.Close(file.handle);
    return 3;  // not reached: the signal ends it at the close
  });
  EXPECT_EQ(1000 + SIGTERM, end);
  EXPECT_EQ("whole", Get("DISPLAY.BBS"));
  // Without a hold the signal acts at once.
  const int unheld = InChild([&] {
    kill(getpid(), SIGTERM);
    return 3;
  });
  EXPECT_EQ(1000 + SIGTERM, unheld);
}

}  // namespace
}  // namespace platform
