// The host file system's names, against a temporary directory: where a
// DOS-style name leads, and when two names find one file.
#include "platform/host/host_file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_runs_for_tests.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostFileSystemTest : public HostScratchDirectoryTest {
 protected:
  // The place of `relative` named as a sysop would.
  std::string DosName(const std::string& relative) const {
    return DosNameOf(Path(relative));
  }

  // Looks the name up and reads it whole, with the rights of a run whose
  // configuration lies in the directory.
  std::string ReadAll(const std::string& name, int* error_number) {
    const std::unique_ptr<Opener> run = OpenerFor(host_, Path("NODE.CFG"));
    if (run == nullptr) {
      *error_number = -1;
      return "";
    }
    std::unique_ptr<InputFile> file;
    *error_number = static_cast<int>(
        run->OpenInput(host_.Resolve(name), false, &file).number);
    return file ? platform::ReadAll(*file) : "";
  }

  MemoryEnvironment environment_;  // no drive letters
  HostFileSystem host_{environment_};
};

TEST_F(HostFileSystemTest, FindsEachPartOfAPathWhateverItsCase) {
  Put("examples/tolv1.cfg", "config");
  Put("Logs/Callers.Log", "log");
  const std::string kCases[][2] = {
      {DosName("EXAMPLES/TOLV1.CFG"), "config"},
      {DosNameOf(dir_) + "/EXAMPLES/TOLV1.CFG", "config"},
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
  const std::unique_ptr<Opener> run = OpenerFor(host, Path("NODE.CFG"));
  ASSERT_NE(nullptr, run);
  std::unique_ptr<InputFile> file;
  ASSERT_EQ(
      0, run->OpenInput(host.Resolve("C:\\BBS\\CALLER"), false, &file).number);
  EXPECT_EQ("log", platform::ReadAll(*file));
  EXPECT_EQ(0, file->Close());
  EXPECT_EQ(68, run->OpenInput(host.Resolve("D:X"), false, &file).number);
  // The mapped directory is used as written: its own spelling is not
  // looked up again in any case.
  environment.Set("TOLV_DRIVE_C", dir_ + "/DRIVE_C");
  EXPECT_EQ(76, host.Resolve("C:\\HEADER.TXT").refusal);
}

}  // namespace
}  // namespace platform
