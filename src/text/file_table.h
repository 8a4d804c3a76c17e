// Sequential text files, opened by number: the node configuration file and
// the header file are read by item, the display file is written by line,
// and the caller log is read by record.  Every failure ends the run through
// RunError at the caller's `where`.
//
// Input goes through a 128-byte buffer that is filled again from the file at
// the position of the next byte at the start of every ReadItem, ReadNumber
// and AtEnd, so data another program appends meanwhile is seen.  Output is
// not buffered: each WriteLine is two writes, the text and CR LF.  Nothing
// ever writes an end-of-file byte (1Ah).
#ifndef SRC_TEXT_FILE_TABLE_H_
#define SRC_TEXT_FILE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "run/program_position.h"

namespace text {

class FileTable {
 public:
  /// `file_system` must outlive the table.
  explicit FileTable(platform::FileSystem& file_system);
  /// Closes whatever is still open, ignoring refusals.
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  /// Opens an existing file for reading by item.  Missing: 53.
  void OpenInput(std::string_view name, int file_number, Position where);

  /// Opens a file for writing by line, creating it when missing and
  /// emptying it when it exists.  A read-only file: 75, content kept.
  void OpenOutput(std::string_view name, int file_number, Position where);

  /// Opens a file for reading by record, read-only; a missing file is
  /// first created empty.
  void OpenRecordInput(std::string_view name, int file_number,
                       Position where);

  /// The next text item.  No data left, or a 1Ah next: 62.  Longer than
  /// MaxTextLength: 15.
  std::string ReadItem(int file_number, Position where);

  /// The next numeric item, converted as TextValue converts a text.
  long double ReadNumber(int file_number, Position where);

  /// Whether the data is used up: nothing left, or a 1Ah next.  Consumes
  /// nothing.
  bool AtEnd(int file_number, Position where);

  /// Writes the text and CR LF.  A short write: 61.
  void WriteLine(int file_number, std::string_view text, Position where);

  /// Record access: the file's length now (0 for a device) ...
  std::int64_t Length(int file_number, Position where);
  /// ... and one read of up to `size` bytes at `offset`; returns how many.
  std::size_t ReadAt(int file_number, std::int64_t offset, char* buffer,
                     std::size_t size, Position where);

  /// Closes one file; an output file is first cut at its position.  A
  /// number that isn't open is no failure.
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
    // Input: the buffer, the file offset of its first byte, the valid bytes
    // in it and the read position within it.
    char buffer[128] = {};
    std::int64_t buffer_offset = 0;
    std::size_t buffer_count = 0;
    std::size_t read_position = 0;
    // Output: the bytes written so far, where the file is cut at close.
    std::int64_t write_position = 0;
  };

  // Checks the name, returns it as the file system is given it.
  std::string CheckedName(std::string_view name, int file_number,
                          Position where) const;
  Entry& Open(int file_number, Position where);  // 52 when not open
  Entry& OpenFor(int file_number, Mode mode, Position where);
  void Refill(Entry& entry, Position where);
  // The next byte without consuming it, or -1 at the end of the data.
  int Peek(Entry& entry, Position where);
  void Consume(Entry& entry);
  void SkipSeparatorAfterItem(Entry& entry, Position where);
  void Close(int file_number, Entry& entry, Position where);

  platform::FileSystem& file_system_;
  std::map<int, Entry> entries_;
};

}  // namespace text

#endif  // SRC_TEXT_FILE_TABLE_H_
