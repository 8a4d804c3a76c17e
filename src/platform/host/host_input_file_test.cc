// Files open for reading, against a temporary directory and the host's
// own null and zero devices: disk files read at offsets, devices and
// pipes where they stand, with one deadline for all of a device's reads.
#include "platform/host/host_input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_runs_for_tests.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

class HostInputFileTest : public HostRunTest {
 protected:
  // Waits for a device no longer than a test may.
  HostInputFileTest() : HostRunTest(std::chrono::milliseconds(400)) {}

  int Open(const std::string& name, std::unique_ptr<InputFile>* file) {
    return static_cast<int>(
        run_->OpenInput(host_.Resolve(name), false, file).number);
  }
};

TEST_F(HostInputFileTest, ADiskFileIsReadAtOffsets) {
  Put("SHARED.LOG", "0123456789");
  std::unique_ptr<InputFile> file;
  ASSERT_EQ(0, Open(DosNameOf(Path("SHARED.LOG")), &file));
  EXPECT_EQ(FileKind::kDisk, file->facts().kind);
  EXPECT_EQ(10, file->facts().length);
  char buffer[8];
  std::size_t count = 0;
  EXPECT_EQ(0, file->ReadAt(6, buffer, sizeof buffer, &count));
  EXPECT_EQ("6789", std::string(buffer, count));
  EXPECT_EQ(0, file->ReadAt(99, buffer, sizeof buffer, &count));
  EXPECT_EQ(0u, count);
  // Another program may write it meanwhile: its length is asked anew.
  Put("SHARED.LOG", "0123456789ABC");
  std::int64_t length = 0;
  EXPECT_EQ(0, file->LengthAfter(std::chrono::milliseconds(0), &length));
  EXPECT_EQ(13, length);
  EXPECT_EQ(0, file->Close());
}

TEST_F(HostInputFileTest, ACharacterDeviceHasNoLengthAndIsReadWhereItStands) {
  std::unique_ptr<InputFile> null_device;
  ASSERT_EQ(0, Open("/DEV/NULL", &null_device));
  EXPECT_EQ(FileKind::kDevice, null_device->facts().kind);
  EXPECT_EQ(0, null_device->facts().length);
  std::int64_t length = -1;
  EXPECT_EQ(0, null_device->LengthAfter(std::chrono::milliseconds(0), &length));
  EXPECT_EQ(0, length);
  char buffer[4];
  std::size_t count = 1;
  EXPECT_EQ(0, null_device->ReadAt(1000, buffer, 4, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, null_device->Close());

  // /dev/zero reads where it stands: an offset far beyond any end still
  // gives bytes.
  std::unique_ptr<InputFile> zero_device;
  ASSERT_EQ(0, Open("/dev/zero", &zero_device));
  EXPECT_EQ(0, zero_device->ReadAt(1 << 30, buffer, 4, &count));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(0, zero_device->Close());
}

TEST_F(HostInputFileTest, APipeThatNothingWritesOpensAtOnceAndReadsAsEmpty) {
  ASSERT_EQ(0, mkfifo(Path("FIFO").c_str(), 0644));
  std::unique_ptr<InputFile> reader;
  ASSERT_EQ(0, Open(DosNameOf(Path("FIFO")), &reader));
  EXPECT_EQ(FileKind::kDevice, reader->facts().kind);
  char buffer[8];
  std::size_t count = 1;
  EXPECT_EQ(0, reader->ReadAt(0, buffer, sizeof buffer, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, reader->Close());
}

TEST_F(HostInputFileTest, AllTheReadsOfAPipeShareOneDeadline) {
  // A writer that gives a byte every 50 ms, each well within the wait,
  // for 3 s: the reads together may take no longer than the wait.
  ASSERT_EQ(0, mkfifo(Path("TRICKLE").c_str(), 0644));
  std::unique_ptr<InputFile> reader;
  ASSERT_EQ(0, Open(DosNameOf(Path("TRICKLE")), &reader));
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
    refusal = reader->ReadAt(0, &byte, 1, &count);
    if (refusal == ErrorNumber::kNone && count == 0) {
      usleep(1000);  // no writer yet, or between its bytes
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(57, refusal) << total << " bytes read";
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_EQ(0, reader->Close());
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
}

}  // namespace
}  // namespace platform
