// Sequential text files, opened by number: the node configuration file and
// the header file are read by item, the display file is written by line,
// and the caller log is read by record.  Every failure ends the run through
// RunError at the caller's `where`.
//
// Input goes through a 128-byte buffer that is filled again from the file at
// the position of the next byte at the start of every ReadItem, ReadNumber
// and AtEnd, so data another program appends meanwhile is seen (a device,
// which can't be read again, only when the buffer is used up).  Output is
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
  void OpenRecordInput(std::string_view name, int file_number, Position where);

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

  /// Whether two names, as an open would check them, find one existing disk
  /// file.  A name the open would refuse finds none.
  bool NameTheSameFile(std::string_view name, std::string_view other_name);

  /// For the failure path: closes everything, ignoring refusals.
  void CloseAllQuietly() noexcept;

 private:
  enum class Mode { kInput, kOutput, kRecord };
  static constexpr std::size_t kBufferSize = 128;
  static constexpr int kNoByte = -1;
  struct Entry {
    int handle = -1;
    Mode mode = Mode::kInput;
    platform::FileKind kind = platform::FileKind::kDisk;
    // Input: the buffer, the file offset of its first byte, the valid bytes
    // in it and the read position within it.  buffer_offset + read_position
    // is the file position of the next byte.
    char buffer[kBufferSize] = {};
    std::int64_t buffer_offset = 0;
    std::size_t buffer_count = 0;
    std::size_t read_position = 0;
    // Set when the last filling found no byte, so that the end of the data
    // is not asked for again within one operation.
    bool is_dry = false;
    // Output: the bytes stored so far, where the file is cut at its close.
    std::int64_t write_position = 0;
  };

  // Applies the name rules; returns the name as the file system is given it.
  std::string CheckedName(std::string_view name, int file_number,
                          Position where) const;
  Entry& AddEntry(int file_number, const platform::OpenedFile& file, Mode mode);
  Entry& Find(int file_number, Position where);  // 52 when not open
  Entry& FindFor(int file_number, Mode mode, Position where);  // or 54
  // Starts a read of an input file: takes in what the file holds now.
  Entry& BeginRead(int file_number, Position where);
  void Refill(Entry& entry, Position where);
  // The next byte (0 to 255) without consuming it, or kNoByte at the end of
  // the data.
  int Peek(Entry& entry, Position where);
  void Consume(Entry& entry) { ++entry.read_position; }
  // Spaces, tabs and line feeds, then one comma or one CR (with a line feed
  // right after it).
  void SkipSeparator(Entry& entry, Position where);
  void Write(Entry& entry, std::string_view bytes, Position where);

  platform::FileSystem& file_system_;
  std::map<int, Entry> entries_;
};

}  // namespace text

#endif  // SRC_TEXT_FILE_TABLE_H_
