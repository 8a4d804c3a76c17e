// A file system held in memory, for tests: a map from name, exactly as the
// file system is given it (that is, upper-cased), to the file's bytes.  A
// test may change a file with SetFile or Append while it is open, as another
// program on the board would; later reads see the change.  It is its own
// opener (ActFor hands out one that forwards to it) and its own probes.
#ifndef SRC_PLATFORM_FAKES_MEMORY_FILE_SYSTEM_H_
#define SRC_PLATFORM_FAKES_MEMORY_FILE_SYSTEM_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_probes.h"
#include "platform/file_system.h"

namespace platform {

class MemoryFileSystem final : public FileSystem,
                               public Opener,
                               public FileProbes {
 public:
  /// One ReadAt as it was asked for.
  struct Read {
    std::string name;
    std::int64_t offset;
    std::size_t size;
  };
  /// One replacement as it was given, whether or not it was stored.
  struct Written {
    std::string name;
    std::string bytes;
  };

  MemoryFileSystem() = default;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  /// Makes (or replaces) a disk file.
  void SetFile(std::string_view name, std::string_view bytes);
  /// Adds bytes at the end of a file, making it when missing.
  void Append(std::string_view name, std::string_view bytes);
  /// Makes a character device: it has length 0, each read takes the next
  /// bytes that remain of `bytes` wherever the offset points, and what
  /// replaces it is added at its end.
  void SetDevice(std::string_view name, std::string_view bytes);

  /// Gives `name` the file `existing` is, as a rename over it, or a second
  /// hard link, by another program would: the same identity (the bytes are
  /// a copy).
  void LinkAs(std::string_view name, std::string_view existing);

  /// The bytes of a file; empty when there is none.
  std::string Contents(std::string_view name) const;
  bool Exists(std::string_view name) const;

  /// Every later open or creation of `name` is refused with `error_number`.
  void FailOpensOf(std::string_view name, ErrorNumber error_number);
  /// Every later hold of `name`, as another run holding it for too long
  /// would make it, is refused with `error_number`.
  void FailHoldsOf(std::string_view name, ErrorNumber error_number);
  /// Another run holds `name` now, as IsHeld tells; a hold of it is still
  /// given (the other lets go in time) unless FailHoldsOf says otherwise.
  void HoldByAnother(std::string_view name);
  /// As FailOpensOf with kAccessRefused, with `words` as the refusal's: a
  /// path that someone else could have chosen.
  void RefuseAsChosenByOthers(std::string_view name, std::string_view words);
  /// ActFor with the configuration `name` takes the identity of `owner` (a
  /// user's name), told as the configuration's owner.
  void SetOwner(std::string_view name, std::string_view owner);
  /// A full disk after `bytes` more bytes: a replacement beyond them gives
  /// kDiskFull and leaves the file as it was (*bytes_written what fit); a
  /// device takes what fits.
  void SetFreeSpace(std::size_t bytes);

  /// The read numbered `read_number` (1 for the first of any file) is
  /// refused with `error_number`.
  void FailRead(int read_number, ErrorNumber error_number);
  /// Run just before and just after every read, told the file, the offset
  /// and (after) how many bytes came, so that a test can let the board
  /// change a file at exactly that moment.
  using BeforeRead =
      std::function<void(std::string_view name, std::int64_t offset)>;
  using AfterRead = std::function<void(
      std::string_view name, std::int64_t offset, std::size_t bytes_read)>;
  void SetBeforeRead(BeforeRead before_read);
  void SetAfterRead(AfterRead after_read);
  /// Run in every pause of LengthAfter, told the file and the pause, so
  /// that a test can let the board go on writing meanwhile.
  using DuringPause =
      std::function<void(std::string_view name, std::chrono::milliseconds)>;
  void SetDuringPause(DuringPause during_pause) {
    during_pause_ = std::move(during_pause);
  }
  /// Run just before every replacement, told the file.
  using BeforeWrite = std::function<void(std::string_view name)>;
  void SetBeforeWrite(BeforeWrite before_write);

  const std::vector<Read>& reads() const { return reads_; }
  const std::vector<Written>& writes() const { return writes_; }
  /// The names the program created or replaced, ever.
  const std::set<std::string, std::less<>>& changed_names() const {
    return changed_names_;
  }
  /// How many files are open now.
  std::size_t open_count() const { return open_count_; }
  /// The files held and the configurations whose owner the run acted as
  /// (ActFor), in order.
  const std::vector<std::string>& held_names() const { return held_names_; }
  const std::vector<std::string>& owners_taken() const { return owners_taken_; }

  // FileSystem.  The name is the path; a file's identity lasts from its
  // making.
  HostPath Resolve(std::string_view name) override;
  /// Notes whose identity was taken; the process stays as it is.
  Refusal ActFor(std::string_view normalized, HostPath* config,
                 std::unique_ptr<Opener>* opener) override;
  /// None: paths are shown as they are.
  std::string_view WorkingDirectory() override { return {}; }

  // Opener.
  std::string_view identity() const override { return identity_; }
  Refusal OpenInput(const HostPath& name, bool create_if_missing,
                    std::unique_ptr<InputFile>* file) override;
  /// The plan: a new file where missing, a device as it is, a disk file
  /// that fails `test` refused, any other replaced.  Committed, a disk file
  /// takes the bytes, keeping its identity (the display file), or anew (a
  /// new identity, as a rename over it gives --json's).
  Refusal OpenReplaced(const HostPath& name, ReplacedUse use,
                       const ContentTest& test,
                       std::unique_ptr<ReplacedFile>* file) override;
  FileProbes& probes() override { return *this; }

  // FileProbes.
  HostPath ResolveAsWritten(std::string_view path) override {
    return Resolve(path);
  }
  /// What FailOpensOf says of the name; nothing else is refused here.
  Refusal MayCreate(const HostPath& name) override;
  Refusal PlanReplacement(const HostPath& name, ReplacedUse use,
                          const ContentTest& test,
                          ReplaceFinding* finding) override;
  /// What HoldByAnother said of the name.
  ErrorNumber IsHeld(const HostPath& name, bool* is_held) override;
  /// The names that begin with `directory` and have no "/" after it;
  /// refused as FailOpensOf refuses `directory`.
  ErrorNumber ListNames(std::string_view directory,
                        std::vector<std::string>* names) override;

 private:
  class Input;
  class Replaced;
  struct File {
    std::string bytes;
    bool is_device = false;
    std::uint64_t inode = 0;
  };

  // What FailOpensOf says of `name`, with what RefuseAsChosenByOthers said.
  platform::Refusal RefusalOf(std::string_view name) const;
  // The file of that name, made empty when missing.
  File& Make(std::string_view name);
  // The plan for what is at `name` now.
  ReplacePlan PlanFor(std::string_view name, ReplacedUse use,
                      const ContentTest& test, std::string* start) const;
  ErrorNumber ReadFile(const std::string& name, std::int64_t offset,
                       char* buffer, std::size_t size, std::size_t* bytes_read);

  std::map<std::string, File, std::less<>> files_;
  std::map<std::string, ErrorNumber, std::less<>> refusals_;
  std::map<std::string, ErrorNumber, std::less<>> hold_refusals_;
  std::set<std::string, std::less<>> held_by_another_;
  std::map<std::string, std::string, std::less<>> refusal_words_;
  std::map<std::string, std::string, std::less<>> owners_;
  std::string identity_;
  std::size_t open_count_ = 0;
  std::uint64_t next_inode_ = 1;
  std::optional<std::size_t> free_space_;
  int failing_read_ = 0;
  ErrorNumber failing_read_error_ = ErrorNumber::kNone;
  BeforeRead before_read_;
  AfterRead after_read_;
  BeforeWrite before_write_;
  DuringPause during_pause_;
  std::vector<Read> reads_;
  std::vector<Written> writes_;
  std::set<std::string, std::less<>> changed_names_;
  std::vector<std::string> held_names_;
  std::vector<std::string> owners_taken_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FAKES_MEMORY_FILE_SYSTEM_H_
