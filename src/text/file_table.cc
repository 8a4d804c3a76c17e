#include "text/file_table.h"

#include <string>
#include <string_view>
#include <utility>

#include "failure/run_error.h"
#include "text/file_name.h"
#include "text/item_syntax.h"

namespace text {

FileTable::FileTable(platform::FileSystem& file_system)
    : file_system_(file_system) {}

FileTable::~FileTable() { CloseAllQuietly(); }

FileName FileTable::Resolve(std::string_view name) {
  FileName file_name;
  file_name.given = name;
  const std::string normalized = NormalizedFileName(name);
  if (IsBadFileName(normalized)) {
    file_name.name_refusal = ErrorNumber::kBadFileName;
  } else if (IsDeviceFileName(normalized)) {
    file_name.name_refusal = ErrorNumber::kBadFileMode;
  } else {
    file_name.host = file_system_.Resolve(normalized);
  }
  return file_name;
}

bool FileTable::NameTheSameFile(const FileName& name, const FileName& other) {
  return name.name_refusal == ErrorNumber::kNone &&
         other.name_refusal == ErrorNumber::kNone &&
         platform::AreTheSameFile(name.host, other.host);
}

platform::OpenedFile FileTable::Open(const FileName& name, int file_number,
                                     Mode mode, Position where) {
  // The name rules come in this order: a bad name before a number already
  // open, a device name after it.
  if (name.name_refusal == ErrorNumber::kBadFileName) {
    Fail(ErrorNumber::kBadFileName, where);
  }
  if (entries_.count(file_number) != 0) {
    Fail(ErrorNumber::kAlreadyOpen, where);
  }
  if (name.name_refusal != ErrorNumber::kNone) {
    Fail(name.name_refusal, where);
  }
  platform::OpenedFile file;
  const ErrorNumber refusal =
      mode == Mode::kOutput ? file_system_.OpenForWriting(name.host, &file)
                            : file_system_.OpenForReading(
                                  name.host, mode == Mode::kRecord, &file);
  if (refusal != ErrorNumber::kNone) Fail(refusal, where, file.refusal_words);
  return file;
}

FileTable::Entry& FileTable::AddEntry(int file_number,
                                      const platform::OpenedFile& file,
                                      Mode mode) {
  kept_[file_number] = {file.was_created, false};
  Entry& entry = entries_[file_number];
  entry.handle = file.handle;
  entry.mode = mode;
  entry.kind = file.kind;
  entry.identity = file.identity;
  entry.length_at_open = file.length;
  if (mode == Mode::kInput) {
    entry.input = InputBuffer(file_system_, file.handle, file.kind);
  }
  return entry;
}

// Reading a disk file that is open here for writing would read back what is
// being written: a header named as the display file would be copied into
// itself line by line until the disk is full, a caller log would be read as
// display text.  Refused as a sharing conflict instead.
void FileTable::RefuseIfBeingWritten(const platform::OpenedFile& file,
                                     Position where) {
  if (file.kind != platform::FileKind::kDisk) return;
  for (const auto& [number, entry] : entries_) {
    if (entry.mode == Mode::kOutput &&
        entry.kind == platform::FileKind::kDisk &&
        entry.identity == file.identity) {
      // Not in the table yet, so nothing else would close it.
      file_system_.Close(file.handle);
      Fail(ErrorNumber::kSharingConflict, where);
    }
  }
}

void FileTable::OpenInput(const FileName& name, int file_number, Position where,
                          Position is_being_written) {
  const platform::OpenedFile file =
      Open(name, file_number, Mode::kInput, where);
  RefuseIfBeingWritten(file, is_being_written);
  AddEntry(file_number, file, Mode::kInput);
}

void FileTable::OpenOutput(const FileName& name, int file_number,
                           Position where,
                           std::span<const platform::FileIdentity> inputs,
                           Position is_an_input) {
  const platform::OpenedFile file =
      Open(name, file_number, Mode::kOutput, where);
  // Decided on the file opened, not on the name: the name may lead
  // elsewhere by now (a link or a directory renamed meanwhile).
  for (const platform::FileIdentity& input : inputs) {
    if (file.kind == platform::FileKind::kDisk && file.identity == input) {
      // Not in the table yet, so nothing else would close it.
      file_system_.Close(file.handle);
      Fail(ErrorNumber::kSharingConflict, is_an_input);
    }
  }
  Entry& entry = AddEntry(file_number, file, Mode::kOutput);
  entry.inputs.assign(inputs.begin(), inputs.end());
  entry.is_an_input = is_an_input;
}

void FileTable::OpenRecordInput(const FileName& name, int file_number,
                                Position where, Position is_being_written) {
  const platform::OpenedFile file =
      Open(name, file_number, Mode::kRecord, where);
  RefuseIfBeingWritten(file, is_being_written);
  AddEntry(file_number, file, Mode::kRecord);
}

platform::FileIdentity FileTable::IdentityOf(int file_number, Position where) {
  return Find(file_number, where).identity;
}

bool FileTable::WasCreated(int file_number) const {
  const auto it = kept_.find(file_number);
  return it != kept_.end() && it->second.was_created;
}

bool FileTable::JoinedLines(int file_number) const {
  const auto open = entries_.find(file_number);
  if (open != entries_.end()) {
    return open->second.mode == Mode::kInput &&
           open->second.input.has_joined_lines();
  }
  const auto it = kept_.find(file_number);
  return it != kept_.end() && it->second.joined_lines;
}

std::int64_t FileTable::InputPosition(int file_number) const {
  const auto it = entries_.find(file_number);
  if (it == entries_.end() || it->second.mode != Mode::kInput) return -1;
  return it->second.input.position();
}

bool FileTable::HasUnixLineEnds(int file_number) const {
  const auto it = entries_.find(file_number);
  return it != entries_.end() && it->second.mode == Mode::kInput &&
         it->second.input.has_unix_line_ends();
}

void FileTable::ActAsOwnerOf(int file_number, Position where) {
  platform::OwnerTaken taken;
  const ErrorNumber refusal =
      file_system_.ActAsOwnerOf(Find(file_number, where).handle, &taken);
  identity_.Assign(taken.identity);
  if (refusal != ErrorNumber::kNone) Fail(refusal, where, taken.refusal_words);
}

void FileTable::Fail(ErrorNumber error_number, Position where,
                     std::string_view refusal_words) const {
  FailureDetail detail;
  if (error_number == ErrorNumber::kAccessRefused) {
    detail.refusal.Assign(refusal_words);
    detail.identity = identity_;
  }
  RunError(error_number, where, detail);
}

FileTable::Entry& FileTable::Find(int file_number, Position where) {
  auto it = entries_.find(file_number);
  if (it == entries_.end()) Fail(ErrorNumber::kNotOpen, where);
  return it->second;
}

FileTable::Entry& FileTable::FindFor(int file_number, Mode mode,
                                     Position where) {
  Entry& entry = Find(file_number, where);
  if (entry.mode != mode) Fail(ErrorNumber::kBadFileMode, where);
  return entry;
}

std::string FileTable::ReadItem(int file_number, Position where) {
  return ReadItemFrom(FindFor(file_number, Mode::kInput, where).input, where);
}

std::string FileTable::ReadNumberText(int file_number, Position where) {
  return ReadNumberTextFrom(FindFor(file_number, Mode::kInput, where).input,
                            where);
}

bool FileTable::AtEnd(int file_number, Position where) {
  return IsAtEnd(FindFor(file_number, Mode::kInput, where).input, where);
}

void FileTable::WriteWhole(int file_number, std::span<const OutputLine> lines,
                           Position hold_at) {
  Entry& entry = FindFor(file_number, Mode::kOutput, hold_at);
  std::string bytes;
  for (const OutputLine& line : lines) {
    bytes += line.text;
    bytes += "\r\n";
  }
  // Held before it is replaced, so that a run that shares the file and is
  // replacing it loses nothing; replaced only now, once everything is
  // ready.
  platform::FileIdentity held;
  ErrorNumber refusal = file_system_.Hold(entry.handle, &held);
  if (refusal != ErrorNumber::kNone) Fail(refusal, hold_at);
  if (entry.kind == platform::FileKind::kDisk && held != entry.identity) {
    for (const platform::FileIdentity& input : entry.inputs) {
      if (held == input) {
        Fail(ErrorNumber::kSharingConflict, entry.is_an_input);
      }
    }
  }
  entry.identity = held;
  std::size_t written = 0;
  refusal = file_system_.ReplaceWhole(entry.handle, bytes, &written);
  if (refusal == ErrorNumber::kNone) return;
  // The report names the line in which the write stopped, as a write of
  // that line alone would have.
  std::size_t line_end = 0;
  for (const OutputLine& line : lines) {
    line_end += line.text.size() + 2;
    if (written < line_end) Fail(refusal, line.where);
  }
  Fail(refusal, hold_at);
}

std::int64_t FileTable::LengthAtOpen(int file_number, Position where) {
  return Find(file_number, where).length_at_open;
}

std::int64_t FileTable::LengthAfter(int file_number,
                                    std::chrono::milliseconds pause,
                                    Position where) {
  std::int64_t length = 0;
  if (const ErrorNumber refusal = file_system_.LengthAfter(
          FindFor(file_number, Mode::kRecord, where).handle, pause, &length);
      refusal != ErrorNumber::kNone) {
    Fail(refusal, where);
  }
  return length;
}

std::size_t FileTable::ReadAt(int file_number, std::int64_t offset,
                              char* buffer, std::size_t size, Position where) {
  const Entry& entry = FindFor(file_number, Mode::kRecord, where);
  std::size_t bytes_read = 0;
  if (const ErrorNumber refusal =
          file_system_.ReadAt(entry.handle, offset, buffer, size, &bytes_read);
      refusal != ErrorNumber::kNone) {
    Fail(refusal, where);
  }
  return bytes_read;
}

void FileTable::CloseFile(int file_number, Position where) {
  auto it = entries_.find(file_number);
  if (it == entries_.end()) return;
  // Out of the table before anything can fail, so the failure path doesn't
  // close the handle a second time.
  const int handle = it->second.handle;
  if (it->second.mode == Mode::kInput) {
    kept_[file_number].joined_lines = it->second.input.has_joined_lines();
  }
  entries_.erase(it);
  if (const ErrorNumber refusal = file_system_.Close(handle);
      refusal != ErrorNumber::kNone) {
    Fail(refusal, where);
  }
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
