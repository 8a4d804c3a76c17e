// Sequential text files, opened by number: the node configuration file and
// the header file are read by item (text/item_syntax.h), the display file is
// written by line, and the caller log is read by record.  Every failure ends
// the run through RunError at the caller's `where`.
//
// Input goes through a buffer that is filled again from the file at the
// start of every ReadItem, ReadNumber and AtEnd (text/input_buffer.h).
// Output is not buffered: each WriteLine is one write of the text and CR LF,
// in the file as soon as it returns.  Nothing ever writes an end-of-file
// byte (1Ah).
//
// A name is looked up once (Resolve), and what the lookup found is what
// the open uses; the table remembers it by file number, so that a failure
// report can say which file it was.
#ifndef SRC_TEXT_FILE_TABLE_H_
#define SRC_TEXT_FILE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "failure/position.h"
#include "platform/file_system.h"
#include "text/input_buffer.h"

namespace text {

/// A file's name as the run gave it and where it leads, looked up once.
struct FileName {
  std::string given;
  // kBadFileName or kDeviceName by the name rules, reported by the open.
  ErrorNumber name_refusal = ErrorNumber::kNone;
  platform::HostName host;
};

class FileTable {
 public:
  /// `file_system` must outlive the table.
  explicit FileTable(platform::FileSystem& file_system);
  /// Closes whatever is still open, ignoring refusals.
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  /// Applies the name rules and looks the name up, for the open of file
  /// `file_number` that follows.  Never fails: what stands in the way is
  /// reported by the open.  Remembered for NameOf.
  FileName Resolve(std::string_view name, int file_number);

  /// Looks `path` up as the host writes it (a path from the command line,
  /// which no name rule changes), for ReplaceWhole.  Remembered for NameOf.
  FileName ResolveAsWritten(std::string_view path, int file_number);

  /// Puts `bytes` in the place of the file last looked up as `file_number`,
  /// whole or not at all (FileSystem::ReplaceWhole).
  void ReplaceWhole(int file_number, std::string_view bytes, Position where);

  /// The last name looked up for `file_number`; null when there is none.
  const FileName* NameOf(int file_number) const;
  /// The file system the table opens its files in.
  platform::FileSystem& file_system() { return file_system_; }
  /// Where relative host paths start, for reports (FileSystem).
  std::string_view WorkingDirectory() {
    return file_system_.WorkingDirectory();
  }

  /// Whether two looked-up names are one disk file (see AreTheSameFile).  A
  /// name the open would refuse is no file.
  static bool NameTheSameFile(const FileName& name, const FileName& other);

  /// Opens an existing file for reading by item.  Missing: 53.  A disk
  /// file that is open here for writing: 70.
  void OpenInput(const FileName& name, int file_number, Position where);

  /// Opens a file for writing by line, creating it when missing.  Before
  /// anything is done to it, the file opened is compared with `inputs`,
  /// disk files the run reads: when it is one of them it is refused with
  /// error 70 at `is_an_input` and left as it was.  Only then is it held
  /// against other runs and emptied.  A read-only file: 75, content kept.
  void OpenOutput(const FileName& name, int file_number, Position where,
                  std::span<const platform::FileIdentity> inputs,
                  Position is_an_input);

  /// Opens a file for reading by record, read-only; a missing file is
  /// first created empty.  A disk file that is open here for writing: 70
  /// at `is_being_written`.
  void OpenRecordInput(const FileName& name, int file_number, Position where,
                       Position is_being_written);

  /// Of an open file: which file the number holds.
  platform::FileIdentity IdentityOf(int file_number, Position where);

  /// Whether the input file open as `file_number` has Unix line ends as
  /// far as it was read (InputBuffer::has_unix_line_ends); false for one
  /// that isn't open.
  bool HasUnixLineEnds(int file_number) const;

  /// Whether the last open of `file_number` created the file.
  bool WasCreated(int file_number) const {
    return created_.count(file_number) != 0;
  }

  /// Run by root, takes the identity of the owner of the file open as
  /// `file_number` (FileSystem::ActAsOwnerOf).
  void ActAsOwnerOf(int file_number, Position where);

  /// The next text item.  No data left, or a 1Ah next: 62.  Longer than
  /// MaxTextLength: 15.
  std::string ReadItem(int file_number, Position where);

  /// The next numeric item, converted as TextValue converts a text.
  long double ReadNumber(int file_number, Position where);
  /// The text that ReadNumber would convert, consumed as it consumes it.
  std::string ReadNumberText(int file_number, Position where);

  /// Whether the data is used up: nothing left, or a 1Ah next.  Consumes
  /// nothing.
  bool AtEnd(int file_number, Position where);

  /// Writes the text and CR LF.  A short write: 61.
  void WriteLine(int file_number, std::string_view text, Position where);

  /// Record access: the file's length now (0 for a device) ...
  std::int64_t Length(int file_number, Position where);
  /// ... or when it was opened, which costs no call.
  std::int64_t LengthAtOpen(int file_number, Position where);
  /// ... and one read of up to `size` bytes at `offset`; returns how many.
  std::size_t ReadAt(int file_number, std::int64_t offset, char* buffer,
                     std::size_t size, Position where);

  /// Closes one file.  A number that isn't open is no failure.
  void CloseFile(int file_number, Position where);
  void CloseAll(Position where);

  /// For the failure path: closes everything, ignoring refusals.
  void CloseAllQuietly() noexcept;

 private:
  enum class Mode { kInput, kOutput, kRecord };
  struct Entry {
    int handle = -1;
    Mode mode = Mode::kInput;
    platform::FileKind kind = platform::FileKind::kDisk;
    platform::FileIdentity identity;
    std::int64_t length_at_open = 0;
    InputBuffer input;  // of an input file
  };

  // Opens a looked-up name as `file_number` for `mode`, or ends the run with
  // the refusal: of the name rules, of a number already open, of the host.
  // A record input is created when missing.
  platform::OpenedFile Open(const FileName& name, int file_number, Mode mode,
                            Position where);
  // Refuses an input `file` that is a disk file open here for writing,
  // closing it.
  void RefuseIfBeingWritten(const platform::OpenedFile& file, Position where);
  Entry& AddEntry(int file_number, const platform::OpenedFile& file, Mode mode);
  Entry& Find(int file_number, Position where);  // 52 when not open
  Entry& FindFor(int file_number, Mode mode, Position where);  // or 54

  platform::FileSystem& file_system_;
  std::map<int, Entry> entries_;
  std::map<int, FileName> names_;  // the last name looked up, by number
  std::set<int> created_;          // numbers whose last open created it
  std::string line_;               // a line and its end, written as one
};

}  // namespace text

#endif  // SRC_TEXT_FILE_TABLE_H_
