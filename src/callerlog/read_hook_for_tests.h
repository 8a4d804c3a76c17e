// Test helper: the in-memory file system with a hook that runs just before
// every read.  The hook may change the files, as the board writing at that
// moment would, or refuse the read with an error number.
#ifndef SRC_CALLERLOG_READ_HOOK_FOR_TESTS_H_
#define SRC_CALLERLOG_READ_HOOK_FOR_TESTS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/memory_file_system.h"

namespace callerlog {

class ReadHookFileSystem final : public platform::FileSystem {
 public:
  /// Given the read's number (1 for the first read of the run); returns 0
  /// to let it go ahead, or the error number it is refused with.
  using BeforeRead = std::function<int(int read_number)>;

  /// `disk` must outlive this.
  explicit ReadHookFileSystem(platform::MemoryFileSystem& disk) : disk_(disk) {}

  void SetBeforeRead(BeforeRead before_read) {
    before_read_ = std::move(before_read);
  }
  /// Refuses the read numbered `read_number` with `error_number`.
  void FailRead(int read_number, int error_number) {
    SetBeforeRead(
        [=](int number) { return number == read_number ? error_number : 0; });
  }

  int OpenForReading(std::string_view name,
                     platform::OpenedFile* file) override {
    return disk_.OpenForReading(name, file);
  }
  int OpenForWriting(std::string_view name,
                     platform::OpenedFile* file) override {
    return disk_.OpenForWriting(name, file);
  }
  int CreateIfMissing(std::string_view name) override {
    return disk_.CreateIfMissing(name);
  }
  int ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t size,
             std::size_t* bytes_read) override {
    *bytes_read = 0;
    ++read_count_;
    if (before_read_) {
      if (const int refusal = before_read_(read_count_)) return refusal;
    }
    return disk_.ReadAt(handle, offset, buffer, size, bytes_read);
  }
  int Write(int handle, std::string_view bytes,
            std::size_t* bytes_written) override {
    return disk_.Write(handle, bytes, bytes_written);
  }
  int Truncate(int handle, std::int64_t length) override {
    return disk_.Truncate(handle, length);
  }
  int Length(int handle, std::int64_t* length) override {
    return disk_.Length(handle, length);
  }
  int Close(int handle) override { return disk_.Close(handle); }
  bool IsSameFile(int handle, int other_handle) override {
    return disk_.IsSameFile(handle, other_handle);
  }
  bool NamesSameFile(std::string_view name,
                     std::string_view other_name) override {
    return disk_.NamesSameFile(name, other_name);
  }

 private:
  platform::MemoryFileSystem& disk_;
  BeforeRead before_read_;
  int read_count_ = 0;
};

}  // namespace callerlog

#endif  // SRC_CALLERLOG_READ_HOOK_FOR_TESTS_H_
