// Sequential text files, opened by number: the node configuration file and
// the header file are read by item (text/item_syntax.h), the display file is
// written whole, and the caller log is read by record.  Every failure ends
// the run through RunError at the caller's `where`.
//
// Input goes through a buffer that is filled again from the file at the
// start of every ReadItem, ReadNumberText and AtEnd (text/input_buffer.h).
// Output is put in the file's place in one piece once it is complete
// (WriteWhole), so that a file is either as it was or whole.  Nothing ever
// writes an end-of-file byte (1Ah).
//
// A name is looked up once (Resolve), and what the lookup found is what
// the open uses.
#ifndef SRC_TEXT_FILE_TABLE_H_
#define SRC_TEXT_FILE_TABLE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "failure/error_number.h"
#include "failure/position.h"
#include "failure/run_error.h"
#include "platform/file_system.h"
#include "text/file_name.h"
#include "text/input_buffer.h"

namespace text {

/// A line to be written, and the place in the program it stands for, which
/// a write that stops in it reports.
struct OutputLine {
  std::string text;  // without its line end
  Position where;
};

class FileTable {
 public:
  /// `file_system` must outlive the table.
  explicit FileTable(platform::FileSystem& file_system);
  /// Closes whatever is still open, ignoring refusals.
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  /// Applies the name rules and looks the name up, for the open that
  /// follows.  Never fails: what stands in the way is reported by the open.
  FileName Resolve(std::string_view name);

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
  /// file that is open here for writing: 70 at `is_being_written`.
  void OpenInput(const FileName& name, int file_number, Position where,
                 Position is_being_written);

  /// Opens a file for writing, creating it when missing, and leaves it as
  /// it is: WriteWhole replaces it.  The file opened is compared with
  /// `inputs`, disk files the run reads: when it is one of them it is
  /// refused with error 70 at `is_an_input`, left as it was (and so is the
  /// file held by WriteWhole, should another run have replaced it in
  /// between).  A read-only file: 75, content kept.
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

  /// The file offset of the next byte that reading the input file open as
  /// `file_number` by item would take (InputBuffer::position); -1 for one
  /// that isn't open so.  Reads nothing.
  std::int64_t InputPosition(int file_number) const;

  /// Whether the last open of `file_number` created the file.
  bool WasCreated(int file_number) const;

  /// Whether the last input read by item as `file_number`, open or closed
  /// since, joined lines at a line feed alone (InputBuffer::
  /// has_joined_lines), as far as it was read.
  bool JoinedLines(int file_number) const;

  /// Run by root, takes the identity of the owner of the file open as
  /// `file_number` (FileSystem::ActAsOwnerOf).
  void ActAsOwnerOf(int file_number, Position where);

  /// Ends the run with `error_number` at `where`.  A refusal of access
  /// carries `refusal_words` (why, where the file system could say more)
  /// and, once a run as root took another user's identity, that identity.
  [[noreturn]] void Fail(ErrorNumber error_number, Position where,
                         std::string_view refusal_words = {}) const;

  /// The next text item.  No data left, or a 1Ah next: 62.  Longer than
  /// MaxTextLength: 15.
  std::string ReadItem(int file_number, Position where);

  /// The text of the next numeric item, as it is collected for conversion
  /// (TextValue converts it).  No data left: 62.
  std::string ReadNumberText(int file_number, Position where);

  /// Whether the data is used up: nothing left, or a 1Ah next.  Consumes
  /// nothing.
  bool AtEnd(int file_number, Position where);

  /// Puts `lines`, each ended by CR LF, in the place of the output file
  /// open as `file_number`, whole (FileSystem::ReplaceWhole): holds it
  /// against every other run that holds it (from here until it is closed)
  /// and replaces it.  A hold refused: the refusal at `hold_at`.  A write
  /// that stops short (a full disk, 61): the failure is at the `where` of
  /// the line it stopped in, and the file is as it was (a device keeps
  /// what it took).
  void WriteWhole(int file_number, std::span<const OutputLine> lines,
                  Position hold_at);

  /// Record access: the file's length when it was opened (0 for a device),
  /// which costs no call ...
  std::int64_t LengthAtOpen(int file_number, Position where);
  /// ... the length now, after a pause of `pause` (FileSystem::LengthAfter)
  /// ...
  std::int64_t LengthAfter(int file_number, std::chrono::milliseconds pause,
                           Position where);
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
    // Of an output file: the files it must not be, and where that is told.
    std::vector<platform::FileIdentity> inputs;
    Position is_an_input = Position::kAnywhere;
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
  // Of the last open of each number, kept after the close.
  struct Kept {
    bool was_created = false;
    bool joined_lines = false;  // of an input read by item
  };
  std::map<int, Kept> kept_;
  // Whose identity ActAsOwnerOf took, for the failures after it.
  decltype(FailureDetail::identity) identity_;
};

}  // namespace text

#endif  // SRC_TEXT_FILE_TABLE_H_
