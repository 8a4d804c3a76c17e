// The gate every open goes through, against a temporary directory: which
// links a run follows, which second names it takes, where a run as root
// makes a file, that no terminal becomes the run's, and that a name
// changed between the look at it and its open is not followed.
#include "platform/host/host_gate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_runs_for_tests.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostGateTest : public HostScratchDirectoryTest {
 protected:
  void SetUp() override {
    HostScratchDirectoryTest::SetUp();
    if (HasFatalFailure()) return;
    if (geteuid() != 0) GTEST_SKIP() << "needs root (CI runs as root)";
    // So that a run as another user may reach what lies inside.
    ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
  }

  // Runs `body` in a child, as `user` (root: 0), with the rights a run
  // gets there for a configuration in the directory: a run as root stays
  // root, as root alone has the path.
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

  FileIdentity Identity(const std::string& relative) const {
    struct stat status = {};
    EXPECT_EQ(0, stat(Path(relative).c_str(), &status)) << relative;
    return IdentityOf(status);
  }

  const unsigned user_ = UnusedId(0);   // the run's
  const unsigned other_ = UnusedId(1);  // another user
  MemoryEnvironment environment_;
};

TEST_F(HostGateTest, AUsersRunFollowsOnlyLinksNoOneElseCouldHavePut) {
  // target/FILE is the run's; each directory holds a link to it at the
  // name's end (END) and one to target on the way (WAY), of the link's
  // owner.
  ASSERT_TRUE(MakeDirectory(Path("target"), user_, 0755));
  Put("target/FILE", "{NS the run's list");
  ASSERT_TRUE(Give(Path("target/FILE"), user_, 0644));
  struct Case {
    const char* what;
    unsigned directory_owner;
    unsigned mode;
    unsigned link_owner;
    bool is_followed;
  };
  const Case kCases[] = {
      {"another's link where everyone may write", 0, 01777, other_, false},
      {"another's link where the run's group may write", user_, 0775, other_,
       false},
      {"another's link in the run's own closed directory", user_, 0755, other_,
       false},
      {"another's link in root's closed directory", 0, 0755, other_, false},
      {"another's link where its group may write", other_, 0775, other_, false},
      {"another's link in its own closed directory", other_, 0755, other_,
       true},
      {"the run's own link where everyone may write", 0, 01777, user_, true},
      {"root's link where everyone may write", 0, 01777, 0, true},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string directory = "d" + std::to_string(number++);
    ASSERT_TRUE(MakeDirectory(Path(directory), c.directory_owner, c.mode));
    ASSERT_TRUE(
        MakeLink(Path(directory + "/END"), "../target/FILE", c.link_owner));
    ASSERT_TRUE(MakeLink(Path(directory + "/WAY"), "../target", c.link_owner));
    const std::string told = AsRun(user_, [&](Opener& run) {
      std::string told;
      for (const std::string name : {"/END", "/WAY/FILE"}) {
        const HostPath path =
            run.probes().ResolveAsWritten(Path(directory + name));
        std::unique_ptr<InputFile> input;
        told += Told(run.OpenInput(path, false, &input), "is a link of");
        if (input && ReadAll(*input) != "{NS the run's list") told += "?";
        std::unique_ptr<ReplacedFile> replaced;
        told += " " + Told(run.OpenReplaced(path, ReplacedUse::kDisplayFile,
                                            kTestList, &replaced),
                           "is a link of");
        if (replaced && replaced->found().path != Path("target/FILE")) {
          told += " at " + replaced->found().path;
        }
        told += ", ";
      }
      return told + Told(run.probes().MayCreate(run.probes().ResolveAsWritten(
                             Path(directory + "/WAY/NEW"))),
                         "is a link of");
    });
    EXPECT_EQ(c.is_followed ? "0 0, 0 0, 0"
                            : "75 (is a link of) 75 (is a link of), "
                              "75 (is a link of) 75 (is a link of), "
                              "75 (is a link of)",
              told);
  }
  EXPECT_EQ(std::set<std::string>{"FILE"}, Listing("target"));
}

TEST_F(HostGateTest, ASecondNameIsTakenOnlyWhereNoOneElseCouldHaveMadeIt) {
  struct Case {
    const char* what;
    unsigned run;  // 0: a run that stays root
    unsigned directory_owner;
    unsigned mode;
    unsigned file_owner;
    bool has_two_names;
    bool is_taken;
  };
  const Case kCases[] = {
      {"the run's own where everyone may write", user_, 0, 01777, user_, true,
       true},
      {"another's where everyone may write", user_, 0, 01777, other_, true,
       false},
      {"another's where the run's group may write", user_, user_, 0775, other_,
       true, false},
      {"another's in the run's closed directory", user_, user_, 0755, other_,
       true, true},
      {"another's with one name where everyone may write", user_, 0, 01777,
       other_, false, true},
      {"root's, run as root, where everyone may write", 0, 0, 01777, 0, true,
       false},
      {"root's, run as root, in root's closed directory", 0, 0, 0755, 0, true,
       true},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string directory = "d" + std::to_string(number++);
    ASSERT_TRUE(MakeDirectory(Path(directory), c.directory_owner, c.mode));
    Put(directory + "/LIST", "{NS a list");
    ASSERT_TRUE(Give(Path(directory + "/LIST"), c.file_owner, 0644));
    if (c.has_two_names) {
      ASSERT_EQ(0, link(Path(directory + "/LIST").c_str(),
                        Path(directory + "/OTHER").c_str()));
    }
    const std::string told = AsRun(c.run, [&](Opener& run) {
      const HostPath path =
          run.probes().ResolveAsWritten(Path(directory + "/LIST"));
      std::unique_ptr<InputFile> input;
      std::unique_ptr<ReplacedFile> replaced;
      return Told(run.OpenInput(path, false, &input), "more than one name") +
             " " +
             Told(run.OpenReplaced(path, ReplacedUse::kJsonList, kTestList,
                                   &replaced),
                  "more than one name");
    });
    EXPECT_EQ(
        c.is_taken ? "0 0" : "75 (more than one name) 75 (more than one name)",
        told);
  }
}

// Whether the process has a controlling terminal.
std::string TerminalOfProcess() {
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (terminal < 0) return errno == ENXIO ? "none" : "can't tell";
  close(terminal);
  return "one";
}

TEST_F(HostGateTest, NoOpenMakesATerminalTheRunsOwn) {
  ASSERT_TRUE(MakeDirectory(Path("home"), user_, 0755));
  // A file replaced opens a device to write only, which Linux (since 4.3)
  // never makes a controlling terminal, O_NOCTTY or not; those cases hold
  // the opens of a replaced file to the rule all the same.
  struct Case {
    const char* what;
    unsigned run;  // 0: a run that stays root
    bool is_through_a_link;
    bool is_replaced;
  };
  const Case kCases[] = {
      {"a user's run reading it by its own name", user_, false, false},
      {"a user's run reading it through its own link", user_, true, false},
      {"a user's run replacing it through its own link", user_, true, true},
      {"a run as root reading it through root's link", 0, true, false},
      {"a run as root replacing it through root's link", 0, true, true},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string link = Path(std::string(c.run == 0 ? "" : "home/") +
                                  "TTY" + std::to_string(number++));
    const std::string told = InChildTelling([&]() -> std::string {
      // A session of its own, which has no controlling terminal: the first
      // terminal it opens without O_NOCTTY becomes its.
      if (setsid() < 0) return "no session";
      if (c.run != 0 && !BecomeUser(c.run, c.run)) return "no such user";
      const int pty = posix_openpt(O_RDWR | O_NOCTTY);
      if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0) return "no pty";
      const std::string terminal = ptsname(pty);
      if (c.is_through_a_link && symlink(terminal.c_str(), link.c_str()) != 0) {
        return "no link";
      }
      HostFileSystem host(environment_);
      const std::unique_ptr<Opener> run = OpenerFor(host, Path("NODE.CFG"));
      if (run == nullptr) return "no rights";
      const HostPath path =
          run->probes().ResolveAsWritten(c.is_through_a_link ? link : terminal);
      std::unique_ptr<InputFile> input;
      std::unique_ptr<ReplacedFile> replaced;
      const Refusal opened =
          c.is_replaced ? run->OpenReplaced(path, ReplacedUse::kDisplayFile,
                                            kTestList, &replaced)
                        : run->OpenInput(path, false, &input);
      std::string told = "opened " + Told(opened) +
                         ", the session's terminal: " + TerminalOfProcess();
      // The look above can tell: the same terminal opened without O_NOCTTY
      // becomes the session's.
      if (open(terminal.c_str(), O_RDWR) < 0) return told + ", no plain open";
      return told + "; opened plainly: " + TerminalOfProcess();
    });
    EXPECT_EQ("opened 0, the session's terminal: none; opened plainly: one",
              told);
  }
}

TEST_F(HostGateTest, ARunAsRootMakesNoFileWhereOthersMayWrite) {
  // Someone else who may write the directory could put a link where the
  // file is to be made, which the next open of the name would follow.
  struct Case {
    unsigned mode;
    bool is_made;
  };
  const Case kCases[] = {
      {0755, true},   {01755, true},  {0775, false},  {0757, false},
      {01775, false}, {01757, false}, {01777, false},
  };
  for (const Case& c : kCases) {
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", c.mode);
    SCOPED_TRACE(mode);
    const std::string directory = std::string("d") + mode;
    ASSERT_TRUE(MakeDirectory(Path(directory), 0, c.mode));
    // A run of its own each time: a run's walks may take again what an
    // earlier one in the run saw of root's directories.
    const std::string told = AsRun(0, [&](Opener& run) {
      const auto at = [&](const char* name) {
        return run.probes().ResolveAsWritten(Path(directory + "/" + name));
      };
      std::unique_ptr<InputFile> input;
      std::unique_ptr<ReplacedFile> replaced;
      std::string told =
          Told(run.OpenInput(at("LOG"), true, &input), "may be written by");
      told +=
          " " + Told(run.probes().MayCreate(at("NEW")), "may be written by");
      told += " " + Told(run.OpenReplaced(at("LIST"), ReplacedUse::kDisplayFile,
                                          kTestList, &replaced),
                         "may be written by");
      if (replaced && replaced->plan().action != ReplacePlan::Action::kMake) {
        told += " not made";
      }
      return told;
    });
    EXPECT_EQ(c.is_made ? "0 0 0"
                        : "75 (may be written by) 75 (may be written by) 75 "
                          "(may be written by)",
              told);
    EXPECT_EQ(
        c.is_made ? std::set<std::string>{"LOG"} : std::set<std::string>{},
        Listing(directory));
  }
}

// Runs `body` in a child in which each openat that its thread makes waits,
// before the kernel takes it, until `before` has been given the call's
// path and flags in another thread: the moment between what a run looked
// at and what it opens, where another program may change a name.  "no
// filter" where this host can't stop a call so (seccomp's user
// notification; an emulator has none).
std::string StoppingEachOpen(
    const std::function<void(std::string_view path, int flags)>& before,
    const std::function<std::string()>& body) {
  return InChildTelling([&]() -> std::string {
    std::atomic<int> listener{-1};
    // Made before the filter, which a thread then made would share.
    std::thread supervisor([&] {
      int fd;
      while ((fd = listener.load()) == -1) std::this_thread::yield();
      for (;;) {
        seccomp_notif call = {};
        if (fd < 0) return;
        if (ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
          if (errno == EINTR) continue;
          return;
        }
        // The caller is this process: its arguments lie in this memory.
        before(reinterpret_cast<const char*>(call.data.args[1]),
               static_cast<int>(call.data.args[2]));
        seccomp_notif_resp answer = {};
        answer.id = call.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
      }
    });
    supervisor.detach();
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(std::size(filter)),
                          filter};
    const int fd = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
                       ? -1
                       : static_cast<int>(syscall(
                             SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                             SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    listener = fd < 0 ? -2 : fd;
    if (fd < 0) return "no filter";
    return body();
  });
}

TEST_F(HostGateTest, ANameSwappedForALinkBeforeItsOpenIsNotFollowed) {
  // What the link leads to when it replaces a missing name: a file the run
  // may read, but not through that name.
  Put("SECRET", "{NS not the run's");
  ASSERT_TRUE(Give(Path("SECRET"), other_, 0644));
  struct Case {
    const char* what;
    unsigned run;  // 0: a run that stays root
    bool exists;
  };
  const Case kCases[] = {
      {"a run as root making the missing file", 0, false},
      {"a run as root opening the file", 0, true},
      {"a user's run making it, through its own link", user_, false},
      {"a user's run opening it, through its own link", user_, true},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A user's run walks the path, as its own link is on it.
    const std::string top = "c" + std::to_string(number++);
    const std::string directory = c.run == 0 ? top : top + "/real";
    const std::string name = c.run == 0 ? top + "/LOG" : top + "/via/LOG";
    ASSERT_TRUE(MakeDirectory(Path(top), c.run, 0755));
    if (c.run != 0) {
      ASSERT_TRUE(MakeDirectory(Path(directory), c.run, 0755));
      ASSERT_TRUE(MakeLink(Path(top + "/via"), "real", c.run));
    }
    // An existing file is swapped for a link to itself, under its second
    // name: only the open can tell that a link stands there now.
    if (c.exists) {
      Put(directory + "/LOG", "{NS the log");
      ASSERT_TRUE(Give(Path(directory + "/LOG"), c.run, 0644));
      ASSERT_EQ(0, link(Path(directory + "/LOG").c_str(),
                        Path(directory + "/SAME").c_str()));
    }
    ASSERT_TRUE(MakeLink(Path(directory + "/LOG.link"),
                         c.exists ? "SAME" : Path("SECRET"), c.run));
    const FileIdentity linked =
        Identity(c.exists ? directory + "/SAME" : "SECRET");
    std::atomic<bool> is_swapped = false;
    const std::string told = StoppingEachOpen(
        [&](std::string_view path, int flags) {
          if (is_swapped || (flags & O_PATH) != 0 ||
              !(path == "LOG" || path.ends_with("/LOG"))) {
            return;
          }
          is_swapped = true;
          rename(Path(directory + "/LOG.link").c_str(),
                 Path(directory + "/LOG").c_str());
        },
        [&]() -> std::string {
          if (c.run != 0 && !BecomeUser(c.run, c.run)) return "no such user";
          HostFileSystem host(environment_);
          const std::unique_ptr<Opener> run = OpenerFor(host, Path("NODE.CFG"));
          if (run == nullptr) return "no rights";
          std::unique_ptr<InputFile> input;
          std::string told =
              Told(run->OpenInput(run->probes().ResolveAsWritten(Path(name)),
                                  !c.exists, &input),
                   "changed while it was opened");
          if (input) {
            told += input->facts().identity == linked ? ", through the link"
                                                      : ", another file";
          }
          return is_swapped ? told : told + ", not swapped";
        });
    if (told == "no filter") {
      GTEST_SKIP() << "this host can't stop an open for the test (seccomp's "
                      "user notification)";
    }
    EXPECT_EQ("75 (changed while it was opened)", told);
    EXPECT_TRUE(fs::is_symlink(Path(directory + "/LOG")));
    EXPECT_EQ("{NS not the run's", Get("SECRET"));
  }
}

TEST_F(HostGateTest, ARunAsRootTakesTheFileAnotherRunRenamedInMeanwhile) {
  // Two nodes of one board, run as root, share a display file: one renames
  // its new list in between the other's look at the name and its open.
  // Root alone may make names there, so what is found is looked at again.
  struct Case {
    const char* what;
    bool is_replaced;  // the display file, or a file read
  };
  const Case kCases[] = {
      {"a file replaced, its directory held", true},
      {"a file read", false},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string directory = "c";
    directory += std::to_string(number++);
    ASSERT_TRUE(MakeDirectory(Path(directory), 0, 0755));
    Put(directory + "/LIST", "{NS the first list");
    Put(directory + "/NEW", "{NS the other run's list");
    const FileIdentity renamed_in = Identity(directory + "/NEW");
    std::atomic<bool> is_renamed = false;
    // The open of the directory held, or of the file itself.
    const std::string stop_at =
        c.is_replaced ? Path(directory) : Path(directory + "/LIST");
    const std::string told = StoppingEachOpen(
        [&](std::string_view path, int) {
          if (is_renamed || path != stop_at) return;
          is_renamed = true;
          rename(Path(directory + "/NEW").c_str(),
                 Path(directory + "/LIST").c_str());
        },
        [&]() -> std::string {
          HostFileSystem host(environment_);
          const std::unique_ptr<Opener> run = OpenerFor(host, Path("NODE.CFG"));
          if (run == nullptr) return "no rights";
          const HostPath name =
              run->probes().ResolveAsWritten(Path(directory + "/LIST"));
          std::unique_ptr<InputFile> input;
          std::unique_ptr<ReplacedFile> replaced;
          const Refusal opened =
              c.is_replaced ? run->OpenReplaced(name, ReplacedUse::kDisplayFile,
                                                kTestList, &replaced)
                            : run->OpenInput(name, false, &input);
          std::string told = Told(opened, "changed while it was opened");
          const FileIdentity found = replaced ? replaced->found().identity
                                     : input  ? input->facts().identity
                                              : FileIdentity();
          if (!opened.is_refused() && found != renamed_in) {
            told += ", the first file";
          }
          return is_renamed ? told : told + ", not renamed";
        });
    if (told == "no filter") {
      GTEST_SKIP() << "this host can't stop an open for the test (seccomp's "
                      "user notification)";
    }
    EXPECT_EQ("0", told);
  }
}

}  // namespace
}  // namespace platform
