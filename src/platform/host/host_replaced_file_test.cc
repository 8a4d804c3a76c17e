// Files replaced whole, against a temporary directory: what is decided for
// each kind of file found, what a new file keeps of the old one, where a
// file is written in place instead, and what is refused and kept.
#include "platform/host/host_replaced_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_process.h"
#include "platform/host/host_runs_for_tests.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostReplacedFileTest : public HostRunTest {
 protected:
  // Replaces the file of the DOS-style name, or (ReplaceAt) at the host
  // path as written, as --json's is, with the run's rights.
  std::string Replace(const std::string& name, std::string_view bytes,
                      ReplacedUse use = ReplacedUse::kDisplayFile) {
    const Refusal refusal =
        ReplaceWhole(*run_, host_.Resolve(name), bytes, use);
    words_ = refusal.words;
    return Told(refusal);
  }
  std::string ReplaceAt(const std::string& path, std::string_view bytes) {
    const Refusal refusal =
        ReplaceWhole(*run_, run_->probes().ResolveAsWritten(path), bytes,
                     ReplacedUse::kJsonList);
    words_ = refusal.words;
    return Told(refusal);
  }
  // Runs `body` in a child as `user` (root: 0), with the rights a run gets
  // there for a configuration in the directory.
  std::string AsRun(unsigned user,
                    const std::function<std::string(Opener& run)>& body) {
    return InChildTelling([&]() -> std::string {
      if (user != 0 && !BecomeUser(user, user)) return "no such user";
      HostFileSystem host(environment_);
      const std::unique_ptr<Opener> run = OpenerFor(host, Path("NODE.CFG"));
      if (run == nullptr) return "no rights";
      return body(*run);
    });
  }
  struct stat StatusOf(const std::string& relative) const {
    struct stat status = {};
    EXPECT_EQ(0, stat(Path(relative).c_str(), &status)) << relative;
    return status;
  }

  std::string words_;  // of the last Replace
  const unsigned user_ = UnusedId(0);
  const unsigned other_ = UnusedId(1);
};

TEST_F(HostReplacedFileTest, EachKindOfFileFoundGetsItsPlan) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root (CI runs as root)";
  ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
  struct Case {
    const char* what;
    unsigned run;  // 0: a run that stays root
    unsigned directory_owner;
    unsigned directory_mode;
    // Puts what is found at LIST, in the case's directory.
    std::function<void(const std::string& directory)> put;
    ReplacedUse use;
    std::string plan;
  };
  const auto list = [&](unsigned owner, unsigned mode) {
    return [=, this](const std::string& directory) {
      Put(directory + "/LIST", "{NS yesterday's list");
      ASSERT_TRUE(Give(Path(directory + "/LIST"), owner, mode));
    };
  };
  constexpr auto kDisplay = ReplacedUse::kDisplayFile;
  constexpr auto kJson = ReplacedUse::kJsonList;
  const Case kCases[] = {
      {"a list", 0, 0, 0755, list(0, 0644), kDisplay, "rename"},
      {"an empty file", 0, 0, 0755,
       [&](const std::string& directory) { Put(directory + "/LIST", ""); },
       kDisplay, "rename"},
      {"missing", 0, 0, 0755, [](const std::string&) {}, kDisplay, "make"},
      {"a pipe", 0, 0, 0755,
       [&](const std::string& directory) {
         ASSERT_EQ(0, mkfifo(Path(directory + "/LIST").c_str(), 0644));
       },
       kDisplay, "device"},
      {"something else", 0, 0, 0755,
       [&](const std::string& directory) {
         Put(directory + "/LIST", "a caller log");
       },
       kJson, "refuse (something else)"},
      {"a second name", 0, 0, 0755,
       [&](const std::string& directory) {
         Put(directory + "/LIST", "{NS a list");
         ASSERT_EQ(0, link(Path(directory + "/LIST").c_str(),
                           Path(directory + "/OTHER").c_str()));
       },
       kDisplay, "in place (second name)"},
      {"read-only", 0, 0, 0755, list(0, 0444), kDisplay, "refuse (read-only)"},
      {"read-only, as --json's", 0, 0, 0755, list(0, 0444), kJson, "rename"},
      {"another's, run as root", 0, 0, 0755, list(other_, 0644), kDisplay,
       "rename, its owner given"},
      {"another's, a user's run", user_, user_, 0755, list(other_, 0666),
       kDisplay, "in place (owner or group)"},
      {"another's that the user may not write", user_, user_, 0755,
       list(other_, 0644), kDisplay, "refuse (may not write)"},
      {"another's, as --json's that the user may not write", user_, user_, 0755,
       list(other_, 0644), kJson,
       "rename (owner or group), its owner given, its group lost"},
      {"another's in a sticky directory", user_, 0, 01777, list(other_, 0666),
       kDisplay, "in place (sticky directory)"},
      {"the user's own in a sticky directory", user_, 0, 01777,
       list(user_, 0644), kDisplay, "rename"},
      {"in a directory the user may not write", user_, 0, 0755,
       list(user_, 0644), kDisplay, "in place (directory closed)"},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Not "d" + ...: GCC 12 warns of that (-Wrestrict) where it inlines it.
    std::string directory = "d";
    directory += std::to_string(number++);
    ASSERT_TRUE(
        MakeDirectory(Path(directory), c.directory_owner, c.directory_mode));
    c.put(directory);
    // A pipe is opened to be written only where something reads it.
    const int reader = open(Path(directory + "/LIST").c_str(),
                            O_RDONLY | O_NONBLOCK | O_NOCTTY);
    const std::string told = AsRun(c.run, [&](Opener& run) {
      const HostPath name =
          run.probes().ResolveAsWritten(Path(directory + "/LIST"));
      std::unique_ptr<ReplacedFile> file;
      const Refusal opened = run.OpenReplaced(name, c.use, kTestList, &file);
      if (opened.is_refused()) return "open: " + Told(opened);
      // The check's probe decides the same from the same facts.
      ReplaceFinding finding;
      const Refusal probed =
          run.probes().PlanReplacement(name, c.use, kTestList, &finding);
      if (probed.is_refused()) return "probe: " + Told(probed);
      std::string told = Named(file->plan());
      if (Named(finding.plan) != told)
        told += ", probed " + Named(finding.plan);
      if (finding.start != file->finding().start) told += ", another start";
      return told;
    });
    if (reader >= 0) close(reader);
    EXPECT_EQ(c.plan, told);
  }
}

TEST_F(HostReplacedFileTest, NothingIsMadeAtTheOpenButByCreate) {
  fs::create_directories(Path("display"));
  // Names come upper-cased from the file table; this one is not, to show
  // that the created name is upper-cased here all the same.
  std::unique_ptr<ReplacedFile> file;
  ASSERT_EQ(0, run_->OpenReplaced(host_.Resolve(dir_ + "\\DISPLAY\\recent.bbs"),
                                  ReplacedUse::kDisplayFile, kTestList, &file)
                   .number);
  EXPECT_EQ("make", Named(file->plan()));
  EXPECT_TRUE(Listing("display").empty());
  // Made empty, as a run that fails after it leaves it.
  ASSERT_EQ(0, file->Create().number);
  EXPECT_EQ(std::set<std::string>{"RECENT.BBS"}, Listing("display"));
  EXPECT_EQ("", Get("display/RECENT.BBS"));
  bool has_changed = true;
  std::size_t written = 0;
  EXPECT_EQ(0, file->Hold(&has_changed).number);
  EXPECT_FALSE(has_changed);
  EXPECT_EQ(0, file->Prepare("{NS new", &written).number);
  EXPECT_EQ(7u, written);
  EXPECT_EQ(0, file->Commit(&written).number);
  EXPECT_EQ(0, file->Close());
  EXPECT_EQ(std::set<std::string>{"RECENT.BBS"}, Listing("display"));
  EXPECT_EQ("{NS new", Get("display/RECENT.BBS"));
  // A file read that may be made (the caller log) is made at its open.
  std::unique_ptr<InputFile> input;
  ASSERT_EQ(0, run_->OpenInput(host_.Resolve(dir_ + "/Display/Callers.log"),
                               true, &input)
                   .number);
  EXPECT_TRUE(input->facts().was_created);
  EXPECT_EQ(0, input->Close());
  EXPECT_EQ((std::set<std::string>{"RECENT.BBS", "CALLERS.LOG"}),
            Listing("display"));
  EXPECT_EQ("", Get("display/CALLERS.LOG"));

  // An existing file is replaced under its own spelling, and no second
  // spelling of it appears.
  Put("old/Yesterday.bbs", "{NS yesterday");
  EXPECT_EQ("0", Replace(DosName("OLD/YESTERDAY.BBS"), "{NS NEW"));
  EXPECT_EQ(std::set<std::string>{"Yesterday.bbs"}, Listing("old"));
  EXPECT_EQ("{NS NEW", Get("old/Yesterday.bbs"));
}

TEST_F(HostReplacedFileTest, AReaderKeepsTheOldTextWholeAndTheNextGetsTheNew) {
  Put("SHARED.LOG", "{NS 456789");
  std::unique_ptr<InputFile> reader;
  ASSERT_EQ(
      0, run_->OpenInput(host_.Resolve(DosName("SHARED.LOG")), false, &reader)
             .number);
  // Nothing excludes the replacement meanwhile.
  EXPECT_EQ("0", Replace(DosName("SHARED.LOG"), "{NS1"));
  std::int64_t length = 0;
  EXPECT_EQ(0, reader->LengthAfter(std::chrono::milliseconds(0), &length));
  EXPECT_EQ(10, length);
  char buffer[8];
  std::size_t count = 0;
  EXPECT_EQ(0, reader->ReadAt(6, buffer, sizeof buffer, &count));
  EXPECT_EQ("6789", std::string(buffer, count));
  EXPECT_EQ(0, reader->Close());
  EXPECT_EQ("{NS1", Get("SHARED.LOG"));
  EXPECT_EQ(std::set<std::string>{"SHARED.LOG"}, Listing(""));
}

TEST_F(HostReplacedFileTest, ReplacesTheFileKeepingItsModeAndGroup) {
  Put("RECENT.BBS", "{NS old");
  ASSERT_EQ(0, chmod(Path("RECENT.BBS").c_str(), 0640));
  // A group of the run's own other than its first, where it has one.
  gid_t groups[64];
  const int count = getgroups(64, groups);
  const gid_t group = count > 1 ? groups[count - 1] : getegid();
  ASSERT_EQ(0,
            chown(Path("RECENT.BBS").c_str(), static_cast<uid_t>(-1), group));
  const ino_t old_inode = StatusOf("RECENT.BBS").st_ino;
  // A reader that has the old file open keeps it whole.
  const int reader = open(Path("RECENT.BBS").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  EXPECT_EQ("0", Replace(DosName("RECENT.BBS"), "the new list"));
  EXPECT_EQ("the new list", Get("RECENT.BBS"));
  EXPECT_NE(old_inode, StatusOf("RECENT.BBS").st_ino);
  char old[8] = {};
  EXPECT_EQ(7, pread(reader, old, sizeof old, 0));
  EXPECT_EQ("{NS old", std::string(old));
  close(reader);
  EXPECT_EQ(0640u, StatusOf("RECENT.BBS").st_mode & 07777);
  EXPECT_EQ(group, StatusOf("RECENT.BBS").st_gid);
  EXPECT_EQ(std::set<std::string>{"RECENT.BBS"}, Listing(""));
}

// Adds an ACL entry that lets `user` read and write the file at `path`, as
// setfacl -m u:USER:rw does: the entries in the kernel's order, in its
// little-endian form.
bool AddAclEntry(const std::string& path, unsigned user) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  std::string acl;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int byte = 0; byte < bytes; ++byte) {
      acl.push_back(static_cast<char>(value >> (8 * byte)));
    }
  };
  const auto entry = [&](unsigned tag, unsigned permissions, std::uint32_t id) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  };
  constexpr std::uint32_t kNoId = 0xffffffff;
  const unsigned mode = status.st_mode;
  put(2, 4);                            // the version
  entry(0x01, (mode >> 6) & 7, kNoId);  // the owner
  entry(0x02, 6, user);
  entry(0x04, (mode >> 3) & 7, kNoId);        // the group
  entry(0x10, 6 | ((mode >> 3) & 7), kNoId);  // the mask
  entry(0x20, mode & 7, kNoId);               // others
  return setxattr(path.c_str(), "system.posix_acl_access", acl.data(),
                  acl.size(), 0) == 0;
}

std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? "none"
                    : std::string(value, static_cast<std::size_t>(length));
}

TEST_F(HostReplacedFileTest, ANewFileKeepsModeOwnerGroupAclAndAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root (CI runs as root)";
  ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
  const unsigned reader = UnusedId(2);  // whom the ACL lets in
  // A run as root, for another's file, and a user's run for its own.
  for (const auto& [run, owner] :
       {std::pair{0u, other_}, std::pair{user_, user_}}) {
    SCOPED_TRACE(run == 0 ? "a run as root" : "a user's run");
    const std::string directory = run == 0 ? "root" : "user";
    ASSERT_TRUE(MakeDirectory(Path(directory), run, 0755));
    const std::string list = Path(directory + "/LIST");
    Put(directory + "/LIST", "{NS yesterday's list");
    ASSERT_TRUE(Give(list, owner, 0640));
    ASSERT_TRUE(AddAclEntry(list, reader));
    ASSERT_EQ(0, setxattr(list.c_str(), "user.tolv.kept", "kept", 4, 0));
    const struct stat before = StatusOf(directory + "/LIST");
    const std::string acl = AttributeOf(list, "system.posix_acl_access");
    const std::string told = AsRun(run, [&](Opener& run) {
      const HostPath name = run.probes().ResolveAsWritten(list);
      ReplaceFinding finding;
      const Refusal probed = run.probes().PlanReplacement(
          name, ReplacedUse::kDisplayFile, kTestList, &finding);
      return Named(finding.plan) + ", " + Told(probed) + ", " +
             Told(ReplaceWhole(run, name, "{NS the new list"));
    });
    EXPECT_EQ(std::string(run == 0 ? "rename, its owner given, "
                                     "its attributes carried, 0, 0"
                                   : "rename, its attributes carried, 0, 0"),
              told);
    const struct stat after = StatusOf(directory + "/LIST");
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ("{NS the new list", Get(directory + "/LIST"));
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_EQ(before.st_uid, after.st_uid);
    EXPECT_EQ(before.st_gid, after.st_gid);
    EXPECT_EQ(acl, AttributeOf(list, "system.posix_acl_access"));
    EXPECT_EQ("kept", AttributeOf(list, "user.tolv.kept"));
    EXPECT_EQ(std::set<std::string>{"LIST"}, Listing(directory));
  }
}

TEST_F(HostReplacedFileTest, ANewFileKeepsTheNoDumpFlag) {
  Put("LIST", "{NS yesterday's list");
  const auto no_dump = [&](bool set) {
    const int fd = open(Path("LIST").c_str(), O_RDONLY);
    int flags = 0;
    const bool is_asked = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) flags |= FS_NODUMP_FL;
    const bool is_done =
        is_asked && (!set || ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) close(fd);
    return is_done && (flags & FS_NODUMP_FL) != 0;
  };
  // chattr +d, where the file system has it.
  if (!no_dump(true)) {
    GTEST_SKIP() << "the file system of " << dir_ << " refuses chattr +d";
  }
  const ino_t old_inode = StatusOf("LIST").st_ino;
  EXPECT_EQ("0", Replace(Path("LIST"), "{NS the new list"));
  EXPECT_NE(old_inode, StatusOf("LIST").st_ino);
  EXPECT_TRUE(no_dump(false));
  EXPECT_EQ(std::set<std::string>{"LIST"}, Listing(""));
}

TEST_F(HostReplacedFileTest, TheNewFileTakesTheOldOnesModeAndOwner) {
  Put("web/list.json", "{NS old");
  ASSERT_EQ(0, chmod(Path("web/list.json").c_str(), 0640));
  const bool is_root = geteuid() == 0;
  if (is_root) {
    ASSERT_EQ(0, chown(Path("web/list.json").c_str(), other_, other_));
  }
  const mode_t umask_before = umask(077);
  EXPECT_EQ("0", ReplaceAt(Path("web/list.json"), "new"));
  EXPECT_EQ("0", ReplaceAt(Path("web/fresh.json"), "new"));
  umask(umask_before);
  const struct stat status = StatusOf("web/list.json");
  EXPECT_EQ(0640u, status.st_mode & 07777);
  if (is_root) {
    EXPECT_EQ(other_, status.st_uid);
    EXPECT_EQ(other_, status.st_gid);
  }
  EXPECT_EQ("new", Get("web/list.json"));
  // A new name: 0666 less the umask.
  EXPECT_EQ(0600u, StatusOf("web/fresh.json").st_mode & 07777);
  // No temporary file is left beside them.
  EXPECT_EQ((std::set<std::string>{"fresh.json", "list.json"}), Listing("web"));
}

TEST_F(HostReplacedFileTest, WhereARenameWouldLoseSomethingItWritesInPlace) {
  // Each case: the file, its directory, and whether a user's run (a run
  // as the test's own user otherwise) must find it written where it is,
  // the same file, or replaced by a new one, and whose it is then.
  const bool is_root = geteuid() == 0;
  struct Case {
    const char* what;
    bool has_two_names;
    bool as_user;      // needs root to set up
    mode_t file_mode;  // the file's, owned by root where as_user
    mode_t directory_mode;
    bool is_in_place;
    bool is_the_users;  // the new file is the run's own
  };
  const Case kCases[] = {
      {"a second name", true, false, 0644, 0755, true, false},
      {"an owner the run may not give", false, true, 0666, 0777, true, false},
      {"a directory the run may not write", false, true, 0666, 0755, true,
       false},
      {"neither in place nor with its owner", false, true, 0644, 0777, false,
       true},
  };
  // So that the user may reach web/.
  ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.as_user && !is_root) continue;
    fs::remove_all(Path("web"));
    Put("web/list.json", "{NS yesterday's list");
    ASSERT_EQ(0, chmod(Path("web/list.json").c_str(), c.file_mode));
    ASSERT_EQ(0, chmod(Path("web").c_str(), c.directory_mode));
    if (c.has_two_names) {
      ASSERT_EQ(0, link(Path("web/list.json").c_str(),
                        Path("web/other.json").c_str()));
    }
    const struct stat before = StatusOf("web/list.json");
    const std::string told =
        c.as_user
            ? AsRun(user_,
                    [&](Opener& run) {
                      return Told(ReplaceWhole(
                          run,
                          run.probes().ResolveAsWritten(Path("web/list.json")),
                          "the new list", ReplacedUse::kJsonList));
                    })
            : ReplaceAt(Path("web/list.json"), "the new list");
    EXPECT_EQ("0", told);
    const struct stat after = StatusOf("web/list.json");
    EXPECT_EQ("the new list", Get("web/list.json"));
    if (c.has_two_names) {
      EXPECT_EQ("the new list", Get("web/other.json"));
    }
    EXPECT_EQ(c.is_in_place, before.st_ino == after.st_ino);
    EXPECT_EQ(c.file_mode, after.st_mode & 07777);
    EXPECT_EQ(c.is_the_users ? user_ : before.st_uid, after.st_uid);
    EXPECT_EQ(c.has_two_names ? 2u : 1u, Listing("web").size());
  }
}

TEST_F(HostReplacedFileTest, AFileSizeLimitLeavesTheFileAsItWas) {
  // Replaced by a rename, and written in place where it has a second name
  // (which must show the new text too): either way the limit is refused
  // before a byte of the old text changes, and nothing is left beside it.
  for (const bool has_two_names : {false, true}) {
    SCOPED_TRACE(has_two_names ? "two names" : "one name");
    fs::remove_all(Path("node"));
    // A run of its own for the node made again: a run as root takes what
    // it saw of root's directories for the whole run.
    run_ = OpenerFor(host_, Path("NODE.CFG"));
    Put("node/RECENT.BBS", "{NS yesterday's list");
    if (has_two_names) {
      ASSERT_EQ(0, link(Path("node/RECENT.BBS").c_str(),
                        Path("node/OTHER.BBS").c_str()));
    }
    const std::string name = DosName("NODE/RECENT.BBS");
    for (const rlim_t limit : {rlim_t{10}, rlim_t{24}}) {
      const std::string told = InChildTelling([&]() -> std::string {
        // As a shell would leave it; main changes it first thing.
        std::signal(SIGXFSZ, SIG_DFL);
        IgnoreSignalsOfFailedWrites();
        const rlimit limits{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &limits) != 0) return "no limit";
        HostFileSystem host(environment_);
        const std::unique_ptr<Opener> run = OpenerFor(host, Path("NODE.CFG"));
        std::unique_ptr<ReplacedFile> file;
        if (run->OpenReplaced(host.Resolve(name), ReplacedUse::kDisplayFile,
                              kTestList, &file)
                .is_refused()) {
          return "not opened";
        }
        const std::string plan = Named(file->plan());
        return plan + ", " +
               Told(ReplaceWhole(*run, host.Resolve(name),
                                 "{NS 456789ABCDEFGHIJKLMNO"));
      });
      EXPECT_EQ(has_two_names ? "in place (second name), 61" : "rename, 61",
                told);
      EXPECT_EQ("{NS yesterday's list", Get("node/RECENT.BBS"));
      if (has_two_names) {
        EXPECT_EQ("{NS yesterday's list", Get("node/OTHER.BBS"));
      }
      EXPECT_EQ(has_two_names ? 2u : 1u, Listing("node").size());
    }
    // Within the limit, both names show the new text.
    EXPECT_EQ("0", Replace(name, "{NS the new list"));
    EXPECT_EQ("{NS the new list", Get("node/RECENT.BBS"));
    if (has_two_names) {
      EXPECT_EQ("{NS the new list", Get("node/OTHER.BBS"));
    }
  }
}

TEST_F(HostReplacedFileTest, RefusesWhatNoListBelongsInAndKeepsIt) {
  fs::create_directories(Path("web/sub"));
  for (const char* name : {"web/sub", "web/sub/", "web/.", "web/.."}) {
    EXPECT_EQ("75", ReplaceAt(Path(name), "x")) << name;
  }
  EXPECT_EQ("76", ReplaceAt(Path("none/list.json"), "x"));
  // A file that holds something else than a list is kept as it is, for
  // the display file and --json's alike (it was replaced before).
  Put("web/callers.log", "a caller log");
  const std::string why =
      std::string(WhyWords(ReplacePlan::Why::kSomethingElse));
  EXPECT_EQ(
      "75 (" + why + ")",
      Told(ReplaceWhole(*run_, host_.Resolve(Path("web/callers.log")), "{NS x"),
           why));
  EXPECT_EQ(
      "75 (" + why + ")",
      Told(ReplaceWhole(
               *run_, run_->probes().ResolveAsWritten(Path("web/callers.log")),
               "{NS x", ReplacedUse::kJsonList),
           why));
  EXPECT_EQ("a caller log", Get("web/callers.log"));
  // Read-only, as the display file, for root too, who may write any file:
  // refused with its content kept.  One write bit is enough to be no
  // read-only file.
  Put("web/DISPLAY.BBS", "{NS yesterday's list\r\n");
  ASSERT_EQ(0, chmod(Path("web/DISPLAY.BBS").c_str(), 0444));
  EXPECT_EQ(
      "75 (read-only)",
      Told(ReplaceWhole(*run_, host_.Resolve(Path("web/DISPLAY.BBS")), "{NS x"),
           "read-only"));
  EXPECT_EQ("{NS yesterday's list\r\n", Get("web/DISPLAY.BBS"));
  ASSERT_EQ(0, chmod(Path("web/DISPLAY.BBS").c_str(), 0464));
  if (geteuid() == 0) {
    EXPECT_EQ("0", Replace(Path("web/DISPLAY.BBS"), "{NS x"));
    EXPECT_EQ("{NS x", Get("web/DISPLAY.BBS"));
  }
  EXPECT_EQ((std::set<std::string>{"DISPLAY.BBS", "callers.log", "sub"}),
            Listing("web"));
}

TEST_F(HostReplacedFileTest, ReplacesAFileWholeAndLeavesNothingBehind) {
  Put("web/callers.json", "{NS old");
  Put("web/target.json", "{NS the link's");
  ASSERT_EQ(0, symlink("target.json", Path("web/link.json").c_str()));
  // As written: no other spelling is looked for.
  EXPECT_FALSE(
      run_->probes().ResolveAsWritten(Path("web/CALLERS.JSON")).exists);
  EXPECT_EQ("0", ReplaceAt(Path("web/callers.json"), "{\"new\": true}"));
  EXPECT_EQ("{\"new\": true}", Get("web/callers.json"));
  // A link of the run's own user is followed: the file it leads to is
  // replaced, and the link stays a link.
  EXPECT_EQ("0", ReplaceAt(Path("web/link.json"), "list"));
  EXPECT_EQ("list", Get("web/target.json"));
  EXPECT_TRUE(fs::is_symlink(Path("web/link.json")));
  // A refusal changes nothing, and leaves no new file.
  EXPECT_EQ("76", ReplaceAt(Path("nodir/x.json"), "x"));
  // A pipe (or a device) is written as it is, never renamed over.  A pipe
  // of the test's own: were the code wrong, a device renamed over by root
  // would be gone from the machine.
  ASSERT_EQ(0, mkfifo(Path("web/pipe.json").c_str(), 0644));
  const int reader = open(Path("web/pipe.json").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ("0", ReplaceAt(Path("web/pipe.json"), "piped"));
  char got[8] = {};
  EXPECT_EQ(5, read(reader, got, sizeof got));
  close(reader);
  EXPECT_EQ("piped", std::string(got));
  EXPECT_TRUE(fs::is_fifo(Path("web/pipe.json")));
  EXPECT_EQ((std::set<std::string>{"callers.json", "link.json", "pipe.json",
                                   "target.json"}),
            Listing("web"));
}

TEST_F(HostReplacedFileTest, APipeIsOpenedWithoutWaitingAndWrittenAsItIs) {
  // As main leaves it, so that a reader going away fails the write.
  IgnoreSignalsOfFailedWrites();
  ASSERT_EQ(0, mkfifo(Path("FIFO").c_str(), 0644));
  const HostPath fifo = host_.Resolve(DosName("FIFO"));
  std::unique_ptr<InputFile> reader;
  ASSERT_EQ(0, run_->OpenInput(fifo, false, &reader).number);
  // Something reads it now: it is written, and once the reader is gone a
  // write fails as a device does, without the signal that ends a process.
  std::unique_ptr<ReplacedFile> writer;
  ASSERT_EQ(
      0, run_->OpenReplaced(fifo, ReplacedUse::kDisplayFile, kTestList, &writer)
             .number);
  EXPECT_EQ("device", Named(writer->plan()));
  EXPECT_FALSE(writer->found().is_disk_file);
  std::size_t written = 0;
  EXPECT_EQ(0, writer->Prepare("{NS\r\n", &written).number);
  EXPECT_EQ(0, writer->Commit(&written).number);
  EXPECT_EQ(5u, written);
  char got[8] = {};
  std::size_t count = 0;
  EXPECT_EQ(0, reader->ReadAt(0, got, sizeof got, &count));
  EXPECT_EQ("{NS\r\n", std::string(got, count));
  EXPECT_EQ(0, reader->Close());
  EXPECT_EQ(0, writer->Prepare("more\r\n", &written).number);
  EXPECT_EQ(57, writer->Commit(&written).number);
  EXPECT_EQ(0, writer->Close());
  EXPECT_TRUE(fs::is_fifo(Path("FIFO")));
  // Nothing reads it: no such device, at once.
  EXPECT_EQ(68, run_->OpenReplaced(fifo, ReplacedUse::kDisplayFile, kTestList,
                                   &writer)
                    .number);
}

TEST_F(HostReplacedFileTest, GoesToTheDirectoryOpenedWhateverThePathSaysLater) {
  Put("node/CALLERS.LOG", "the board's log");
  fs::create_directory(Path("D"));
  std::unique_ptr<ReplacedFile> file;
  ASSERT_EQ(0, run_->OpenReplaced(
                       run_->probes().ResolveAsWritten(Path("D/CALLERS.LOG")),
                       ReplacedUse::kJsonList, kTestList, &file)
                   .number);
  // Between the open and the write, D is swapped for a link to the node's
  // directory, whose CALLERS.LOG is the board's log.
  fs::rename(Path("D"), Path("OLD"));
  fs::create_directory_symlink(Path("node"), Path("D"));
  bool has_changed = false;
  std::size_t written = 0;
  EXPECT_EQ(0, file->Hold(&has_changed).number);
  EXPECT_EQ(0, file->Prepare("list", &written).number);
  EXPECT_EQ(0, file->Commit(&written).number);
  EXPECT_EQ(0, file->Close());
  EXPECT_EQ("the board's log", Get("node/CALLERS.LOG"));
  EXPECT_EQ("list", Get("OLD/CALLERS.LOG"));
  EXPECT_EQ(std::set<std::string>{"CALLERS.LOG"}, Listing("OLD"));
}

TEST_F(HostReplacedFileTest, FollowsALinkAtTheEndOnlyOfTheRunsUserOrRoot) {
  Put("data/list.json", "{NS old");
  fs::create_directory(Path("web"));
  ASSERT_EQ(0, symlink("../data/list.json", Path("web/list.json").c_str()));
  std::unique_ptr<ReplacedFile> file;
  ASSERT_EQ(0, run_->OpenReplaced(
                       run_->probes().ResolveAsWritten(Path("web/list.json")),
                       ReplacedUse::kJsonList, kTestList, &file)
                   .number);
  // Where the link led, without the link.
  EXPECT_EQ(Path("data/list.json"), file->found().path);
  EXPECT_TRUE(file->found().exists);
  EXPECT_EQ(0, file->Close());
  EXPECT_EQ("0", ReplaceAt(Path("web/list.json"), "new"));
  EXPECT_EQ("new", Get("data/list.json"));
  EXPECT_TRUE(fs::is_symlink(Path("web/list.json")));
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
  // Another user's link: refused, and said whose it is.
  Put("data/list.json", "{NS new");
  ASSERT_EQ(0, lchown(Path("web/list.json").c_str(), other_, other_));
  EXPECT_EQ(
      "75 (is a link of)",
      Told(ReplaceWhole(*run_,
                        run_->probes().ResolveAsWritten(Path("web/list.json")),
                        "theirs", ReplacedUse::kJsonList),
           "is a link of"));
  EXPECT_EQ("{NS new", Get("data/list.json"));
}

}  // namespace
}  // namespace platform
