#include "text/file_table.h"

#include <string>
#include <string_view>
#include <utility>

#include "run/run_error.h"
#include "text/file_name.h"
#include "text/text.h"
#include "text/text_value.h"

namespace text {

namespace {

constexpr int kTextTooLong = 15;
constexpr int kNotOpen = 52;
constexpr int kWrongMode = 54;  // also a device name
constexpr int kAlreadyOpen = 55;
constexpr int kSharingConflict = 70;
constexpr int kShortWrite = 61;
constexpr int kNoDataLeft = 62;
constexpr int kBadName = 64;

constexpr int kTab = 9;
constexpr int kLineFeed = 10;
constexpr int kReturn = 13;
constexpr int kEndOfData = 26;
constexpr int kSpace = 32;
constexpr int kQuote = 34;
constexpr int kComma = 44;

// The longest numeric item; the bytes after it begin the next item.
constexpr std::size_t kLongestNumber = 255;

}  // namespace

FileTable::FileTable(platform::FileSystem& file_system)
    : file_system_(file_system) {}

FileTable::~FileTable() { CloseAllQuietly(); }

FileName FileTable::Resolve(std::string_view name, int file_number) {
  FileName file_name;
  file_name.given = name;
  const std::string normalized = NormalizedFileName(name);
  if (IsBadFileName(normalized)) {
    file_name.name_refusal = kBadName;
  } else if (IsDeviceFileName(normalized)) {
    file_name.name_refusal = kWrongMode;
  } else {
    file_name.host = file_system_.Resolve(normalized);
  }
  names_[file_number] = file_name;
  return file_name;
}

const FileName* FileTable::NameOf(int file_number) const {
  const auto it = names_.find(file_number);
  return it == names_.end() ? nullptr : &it->second;
}

bool FileTable::NameTheSameFile(const FileName& name, const FileName& other) {
  return name.name_refusal == 0 && other.name_refusal == 0 &&
         platform::AreTheSameFile(name.host, other.host);
}

platform::OpenedFile FileTable::Open(const FileName& name, int file_number,
                                     Mode mode, Position where) {
  if (name.name_refusal == kBadName) RunError(kBadName, where);
  if (entries_.count(file_number) != 0) RunError(kAlreadyOpen, where);
  if (name.name_refusal != 0) RunError(name.name_refusal, where);
  platform::OpenedFile file;
  const int refusal = mode == Mode::kOutput
                          ? file_system_.OpenForWriting(name.host, &file)
                          : file_system_.OpenForReading(
                                name.host, mode == Mode::kRecord, &file);
  if (refusal != 0) RunError(refusal, where);
  return file;
}

FileTable::Entry& FileTable::AddEntry(int file_number,
                                      const platform::OpenedFile& file,
                                      Mode mode) {
  Entry& entry = entries_[file_number];
  entry.handle = file.handle;
  entry.mode = mode;
  entry.kind = file.kind;
  entry.identity = file.identity;
  return entry;
}

void FileTable::OpenInput(const FileName& name, int file_number,
                          Position where) {
  const platform::OpenedFile file =
      Open(name, file_number, Mode::kInput, where);
  // Reading a disk file that is open here for writing would read back every
  // line as it is written (input is refilled from the file at each item),
  // and copy it again, until the disk is full: a header named as the
  // display file.  Refused as a sharing conflict instead.
  if (file.kind == platform::FileKind::kDisk) {
    for (const auto& [number, entry] : entries_) {
      if (entry.mode == Mode::kOutput &&
          entry.kind == platform::FileKind::kDisk &&
          entry.identity == file.identity) {
        file_system_.Close(file.handle);
        RunError(kSharingConflict, where);
      }
    }
  }
  AddEntry(file_number, file, Mode::kInput);
}

void FileTable::OpenInput(std::string_view name, int file_number,
                          Position where) {
  OpenInput(Resolve(name, file_number), file_number, where);
}

void FileTable::OpenOutput(const FileName& name, int file_number,
                           Position where) {
  const platform::OpenedFile file =
      Open(name, file_number, Mode::kOutput, where);
  // Emptied once it is held, so that a run that shares the file and still
  // writes it loses nothing, and only here: from now on the file only
  // grows, line by line.
  if (int refusal = file_system_.Truncate(file.handle, 0)) {
    // Not in the table yet, so nothing else would close it.
    file_system_.Close(file.handle);
    RunError(refusal, where);
  }
  AddEntry(file_number, file, Mode::kOutput);
}

void FileTable::OpenOutput(std::string_view name, int file_number,
                           Position where) {
  OpenOutput(Resolve(name, file_number), file_number, where);
}

void FileTable::OpenRecordInput(const FileName& name, int file_number,
                                Position where) {
  AddEntry(file_number, Open(name, file_number, Mode::kRecord, where),
           Mode::kRecord);
}

void FileTable::OpenRecordInput(std::string_view name, int file_number,
                                Position where) {
  OpenRecordInput(Resolve(name, file_number), file_number, where);
}

FileTable::Entry& FileTable::Find(int file_number, Position where) {
  auto it = entries_.find(file_number);
  if (it == entries_.end()) RunError(kNotOpen, where);
  return it->second;
}

FileTable::Entry& FileTable::FindFor(int file_number, Mode mode,
                                     Position where) {
  Entry& entry = Find(file_number, where);
  if (entry.mode != mode) RunError(kWrongMode, where);
  return entry;
}

FileTable::Entry& FileTable::BeginRead(int file_number, Position where) {
  Entry& entry = FindFor(file_number, Mode::kInput, where);
  // A device hands out each byte once: refilling it now would lose what the
  // buffer still holds.
  if (entry.kind == platform::FileKind::kDisk) {
    Refill(entry, where);
  } else {
    entry.is_dry = false;
  }
  return entry;
}

void FileTable::Refill(Entry& entry, Position where) {
  entry.buffer_offset += static_cast<std::int64_t>(entry.read_position);
  entry.read_position = 0;
  entry.buffer_count = 0;
  std::size_t bytes_read = 0;
  if (int refusal =
          file_system_.ReadAt(entry.handle, entry.buffer_offset, entry.buffer,
                              kBufferSize, &bytes_read)) {
    RunError(refusal, where);
  }
  entry.buffer_count = bytes_read;
  entry.is_dry = bytes_read == 0;
}

int FileTable::Peek(Entry& entry, Position where) {
  if (entry.read_position == entry.buffer_count && !entry.is_dry) {
    Refill(entry, where);
  }
  if (entry.read_position == entry.buffer_count) return kNoByte;
  return static_cast<unsigned char>(entry.buffer[entry.read_position]);
}

void FileTable::SkipSeparator(Entry& entry, Position where) {
  for (int c = Peek(entry, where); c == kSpace || c == kTab || c == kLineFeed;
       c = Peek(entry, where)) {
    Consume(entry);
  }
  const int c = Peek(entry, where);
  if (c == kComma) {
    Consume(entry);
  } else if (c == kReturn) {
    Consume(entry);
    if (Peek(entry, where) == kLineFeed) Consume(entry);
  }
}

std::string FileTable::ReadItem(int file_number, Position where) {
  Entry& entry = BeginRead(file_number, where);
  while (Peek(entry, where) == kSpace) Consume(entry);
  int c = Peek(entry, where);
  if (c == kNoByte || c == kEndOfData) RunError(kNoDataLeft, where);

  std::string item;
  // Checked as each byte is taken, so that a file without separators can't
  // fill memory before it is refused.
  auto append = [&](int byte) {
    if (item.size() == static_cast<std::size_t>(MaxTextLength)) {
      RunError(kTextTooLong, where);
    }
    item.push_back(static_cast<char>(byte));
    Consume(entry);
  };

  if (c == kQuote) {
    Consume(entry);
    for (c = Peek(entry, where); c != kNoByte && c != kQuote;
         c = Peek(entry, where)) {
      append(c);
    }
    // Without a closing quote the item simply ends with the data.
    if (c == kQuote) {
      Consume(entry);
      SkipSeparator(entry, where);
    }
    return item;
  }

  for (c = Peek(entry, where); c != kNoByte && c != kEndOfData;
       c = Peek(entry, where)) {
    if (c == kComma) {
      Consume(entry);
      break;
    }
    if (c == kReturn) {
      Consume(entry);
      if (Peek(entry, where) == kLineFeed) Consume(entry);
      break;
    }
    if (c == kLineFeed || c == kTab) {
      Consume(entry);
    } else {
      append(c);
    }
  }
  return item;
}

long double FileTable::ReadNumber(int file_number, Position where) {
  Entry& entry = BeginRead(file_number, where);
  while (Peek(entry, where) == kSpace) Consume(entry);
  int c = Peek(entry, where);
  if (c == kNoByte || c == kEndOfData) RunError(kNoDataLeft, where);

  std::string collected;
  for (c = Peek(entry, where); c != kNoByte && c != kEndOfData;
       c = Peek(entry, where)) {
    if (collected.size() == kLongestNumber) {
      // A closing quote of a quoted number that long is dropped with it.
      if (c == kQuote) Consume(entry);
      SkipSeparator(entry, where);
      break;
    }
    if (c == kComma || c == kSpace || c == kReturn) {
      SkipSeparator(entry, where);
      break;
    }
    if (c != kTab && c != kLineFeed) collected.push_back(static_cast<char>(c));
    Consume(entry);
  }
  return TextValue(collected);
}

bool FileTable::AtEnd(int file_number, Position where) {
  Entry& entry = BeginRead(file_number, where);
  const int c = Peek(entry, where);
  return c == kNoByte || c == kEndOfData;
}

void FileTable::WriteLine(int file_number, std::string_view text,
                          Position where) {
  Entry& entry = FindFor(file_number, Mode::kOutput, where);
  line_.assign(text);
  line_ += "\r\n";
  std::size_t bytes_written = 0;
  // What was stored stays in the file: a failed run keeps every line
  // written before, and the part of this one that the disk took.
  const int refusal = file_system_.Write(entry.handle, line_, &bytes_written);
  if (refusal != 0) RunError(refusal, where);
  if (bytes_written < line_.size()) RunError(kShortWrite, where);
}

std::int64_t FileTable::Length(int file_number, Position where) {
  const Entry& entry = Find(file_number, where);
  std::int64_t length = 0;
  if (int refusal = file_system_.Length(entry.handle, &length)) {
    RunError(refusal, where);
  }
  return length;
}

std::size_t FileTable::ReadAt(int file_number, std::int64_t offset,
                              char* buffer, std::size_t size, Position where) {
  const Entry& entry = FindFor(file_number, Mode::kRecord, where);
  std::size_t bytes_read = 0;
  if (int refusal = file_system_.ReadAt(entry.handle, offset, buffer, size,
                                        &bytes_read)) {
    RunError(refusal, where);
  }
  return bytes_read;
}

void FileTable::CloseFile(int file_number, Position where) {
  auto it = entries_.find(file_number);
  if (it == entries_.end()) return;
  // Out of the table before anything can fail, so the failure path doesn't
  // close the handle a second time.
  const int handle = it->second.handle;
  entries_.erase(it);
  if (int refusal = file_system_.Close(handle)) RunError(refusal, where);
}

void FileTable::CloseAll(Position where) {
  while (!entries_.empty()) CloseFile(entries_.begin()->first, where);
}

void FileTable::CloseAllQuietly() noexcept {
  for (const auto& numbered : entries_) {
    file_system_.Close(numbered.second.handle);
  }
  entries_.clear();
}

}  // namespace text
