#include "text/file_table.h"

#include <algorithm>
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

void FileTable::CheckOpen(const FileName& name, int file_number,
                          Position where) {
  if (name.name_refusal == ErrorNumber::kBadFileName) {
    Fail(ErrorNumber::kBadFileName, where);
  }
  if (entries_.count(file_number) != 0) {
    Fail(ErrorNumber::kAlreadyOpen, where);
  }
  if (name.name_refusal != ErrorNumber::kNone) {
    Fail(name.name_refusal, where);
  }
}

void FileTable::DecideRights(FileName* config, Position owner_at) {
  if (const platform::Refusal refusal = file_system_.ActFor(
          NormalizedFileName(config->given), &config->host, &opener_);
      refusal.is_refused()) {
    Fail(refusal.number, owner_at, refusal.words);
  }
  identity_.Assign(opener_->identity());
}

void FileTable::OpenConfiguration(const FileName& config, int file_number,
                                  Position where, Position owner_at) {
  CheckOpen(config, file_number, where);
  platform::Opener& rights = opener(where);
  std::unique_ptr<platform::InputFile> file;
  if (platform::Refusal refusal = rights.OpenInput(config.host, false, &file);
      refusal.is_refused()) {
    // Told at the identity's place: the run has the account's rights, and
    // the account may not read its own configuration.
    if (refusal.number == ErrorNumber::kAccessRefused &&
        !rights.identity().empty()) {
      if (refusal.words.empty()) {
        refusal.words = config.host.path + " may not be read by " +
                        std::string(rights.identity().substr(
                            0, rights.identity().find(','))) +
                        ": let the board's user read it (chmod u+r)";
      }
      Fail(refusal.number, owner_at, refusal.words);
    }
    Fail(refusal.number, where, refusal.words);
  }
  Entry& entry = entries_[file_number];
  entry.mode = Mode::kInput;
  entry.kind = file->facts().kind;
  entry.identity = file->facts().identity;
  entry.input = std::make_unique<InputBuffer>(*file);
  entry.input_file = std::move(file);
  line_ends_.erase(file_number);
}

platform::Opener& FileTable::opener(Position where) {
  if (!opener_) Fail(ErrorNumber::kBadRequest, where);
  return *opener_;
}

FileTable::Entry& FileTable::OpenForReading(const FileName& name,
                                            int file_number, Mode mode,
                                            Position where,
                                            Position is_being_written) {
  CheckOpen(name, file_number, where);
  std::unique_ptr<platform::InputFile> file;
  if (const platform::Refusal refusal =
          opener(where).OpenInput(name.host, mode == Mode::kRecord, &file);
      refusal.is_refused()) {
    Fail(refusal.number, where, refusal.words);
  }
  // Reading a disk file that is open here for writing would read back what
  // is being written: a header named as the display file would be copied
  // into itself, a caller log would be read as display text.  Refused as a
  // sharing conflict instead.
  const platform::FileFacts& facts = file->facts();
  if (facts.kind == platform::FileKind::kDisk) {
    for (const auto& [number, entry] : entries_) {
      if (entry.mode == Mode::kOutput &&
          entry.kind == platform::FileKind::kDisk &&
          entry.identity == facts.identity) {
        Fail(ErrorNumber::kSharingConflict, is_being_written);
      }
    }
  }
  Entry& entry = entries_[file_number];
  entry.mode = mode;
  entry.kind = facts.kind;
  entry.identity = facts.identity;
  if (mode == Mode::kInput) {
    entry.input = std::make_unique<InputBuffer>(*file);
    line_ends_.erase(file_number);
  }
  entry.input_file = std::move(file);
  return entry;
}

void FileTable::OpenInput(const FileName& name, int file_number, Position where,
                          Position is_being_written) {
  OpenForReading(name, file_number, Mode::kInput, where, is_being_written);
}

void FileTable::OpenRecordInput(const FileName& name, int file_number,
                                Position where, Position is_being_written) {
  OpenForReading(name, file_number, Mode::kRecord, where, is_being_written);
}

const platform::ReplacedFile& FileTable::OpenOutput(
    const FileName& name, int file_number, Position where,
    const platform::ContentTest& test,
    std::span<const platform::FileIdentity> inputs, Position is_an_input) {
  CheckOpen(name, file_number, where);
  std::unique_ptr<platform::ReplacedFile> file;
  if (const platform::Refusal refusal = opener(where).OpenReplaced(
          name.host, platform::ReplacedUse::kDisplayFile, test, &file);
      refusal.is_refused()) {
    Fail(refusal.number, where, refusal.words);
  }
  // Decided on the file opened, not on the name: the name may lead
  // elsewhere by now (a link or a directory renamed meanwhile).
  const platform::HostPath& found = file->found();
  if (found.is_disk_file &&
      std::find(inputs.begin(), inputs.end(), found.identity) != inputs.end()) {
    Fail(ErrorNumber::kSharingConflict, is_an_input);
  }
  Entry& entry = entries_[file_number];
  entry.mode = Mode::kOutput;
  entry.kind = found.exists && !found.is_disk_file ? platform::FileKind::kDevice
                                                   : platform::FileKind::kDisk;
  entry.identity = found.identity;
  entry.inputs.assign(inputs.begin(), inputs.end());
  entry.is_an_input = is_an_input;
  entry.output_file = std::move(file);
  return *entry.output_file;
}

const platform::ReplacePlan& FileTable::OutputPlan(int file_number,
                                                   Position where) {
  return FindFor(file_number, Mode::kOutput, where).output_file->plan();
}

void FileTable::CreateOutput(int file_number, Position where) {
  Entry& entry = FindFor(file_number, Mode::kOutput, where);
  if (const platform::Refusal refusal = entry.output_file->Create();
      refusal.is_refused()) {
    Fail(refusal.number, where, refusal.words);
  }
  entry.identity = entry.output_file->found().identity;
}

bool FileTable::HoldOutput(int file_number, Position hold_at) {
  Entry& entry = FindFor(file_number, Mode::kOutput, hold_at);
  bool has_changed = false;
  if (const platform::Refusal refusal = entry.output_file->Hold(&has_changed);
      refusal.is_refused()) {
    Fail(refusal.number, hold_at, refusal.words);
  }
  // Another run may have put another file under the name meanwhile: one of
  // the run's inputs is not replaced either.
  const platform::HostPath& held = entry.output_file->found();
  if (held.is_disk_file && held.identity != entry.identity) {
    for (const platform::FileIdentity& input : entry.inputs) {
      if (held.identity == input) {
        Fail(ErrorNumber::kSharingConflict, entry.is_an_input);
      }
    }
    entry.identity = held.identity;
  }
  return has_changed;
}

std::string FileTable::BytesOf(std::span<const OutputLine> lines) {
  std::size_t size = 0;
  for (const OutputLine& line : lines) size += line.text.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const OutputLine& line : lines) {
    bytes += line.text;
    bytes += "\r\n";
  }
  return bytes;
}

void FileTable::FailInLines(const platform::Refusal& refusal,
                            std::size_t written,
                            std::span<const OutputLine> lines,
                            Position otherwise) const {
  // The report names the line in which the write stopped, as a write of
  // that line alone would have.
  std::size_t line_end = 0;
  for (const OutputLine& line : lines) {
    line_end += line.text.size() + 2;
    if (written < line_end) Fail(refusal.number, line.where, refusal.words);
  }
  Fail(refusal.number, otherwise, refusal.words);
}

void FileTable::PrepareOutput(int file_number,
                              std::span<const OutputLine> lines,
                              Position hold_at) {
  Entry& entry = FindFor(file_number, Mode::kOutput, hold_at);
  std::size_t written = 0;
  if (const platform::Refusal refusal =
          entry.output_file->Prepare(BytesOf(lines), &written);
      refusal.is_refused()) {
    FailInLines(refusal, written, lines, hold_at);
  }
}

void FileTable::CommitOutput(int file_number, std::span<const OutputLine> lines,
                             Position hold_at) {
  Entry& entry = FindFor(file_number, Mode::kOutput, hold_at);
  std::size_t written = 0;
  if (const platform::Refusal refusal = entry.output_file->Commit(&written);
      refusal.is_refused()) {
    FailInLines(refusal, written, lines, hold_at);
  }
}

platform::FileIdentity FileTable::IdentityOf(int file_number, Position where) {
  return Find(file_number, where).identity;
}

LineEndScan FileTable::LineEndsOf(int file_number) const {
  const auto open = entries_.find(file_number);
  if (open != entries_.end() && open->second.input) {
    return open->second.input->ScanOfConsumed();
  }
  const auto kept = line_ends_.find(file_number);
  return kept != line_ends_.end() ? kept->second : LineEndScan();
}

std::int64_t FileTable::InputPosition(int file_number) const {
  const auto it = entries_.find(file_number);
  if (it == entries_.end() || !it->second.input) return -1;
  return it->second.input->position();
}

std::string_view FileTable::InputRest(int file_number) const {
  const auto it = entries_.find(file_number);
  if (it == entries_.end() || !it->second.input) return {};
  return it->second.input->rest();
}

void FileTable::Fail(ErrorNumber error_number, Position where,
                     std::string_view refusal_words) const {
  FailureDetail detail;
  detail.refusal.Assign(refusal_words);
  if (error_number == ErrorNumber::kAccessRefused) {
    detail.identity = identity_;
  }
  RunError(error_number, where, detail);
}

FileTable::Entry& FileTable::Find(int file_number, Position where) {
  const auto it = entries_.find(file_number);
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
  return ReadItemFrom(*FindFor(file_number, Mode::kInput, where).input, where);
}

std::string FileTable::ReadNumberText(int file_number, Position where) {
  return ReadNumberTextFrom(*FindFor(file_number, Mode::kInput, where).input,
                            where);
}

bool FileTable::AtEnd(int file_number, Position where) {
  return IsAtEnd(*FindFor(file_number, Mode::kInput, where).input, where);
}

std::int64_t FileTable::LengthAtOpen(int file_number, Position where) {
  const Entry& entry = Find(file_number, where);
  return entry.input_file ? entry.input_file->facts().length : 0;
}

std::int64_t FileTable::LengthAfter(int file_number,
                                    std::chrono::milliseconds pause,
                                    Position where) {
  std::int64_t length = 0;
  if (const ErrorNumber refusal = FindFor(file_number, Mode::kRecord, where)
                                      .input_file->LengthAfter(pause, &length);
      refusal != ErrorNumber::kNone) {
    Fail(refusal, where);
  }
  return length;
}

std::size_t FileTable::ReadAt(int file_number, std::int64_t offset,
                              char* buffer, std::size_t size, Position where) {
  std::size_t bytes_read = 0;
  if (const ErrorNumber refusal =
          FindFor(file_number, Mode::kRecord, where)
              .input_file->ReadAt(offset, buffer, size, &bytes_read);
      refusal != ErrorNumber::kNone) {
    Fail(refusal, where);
  }
  return bytes_read;
}

void FileTable::CloseFile(int file_number, Position where) {
  auto it = entries_.find(file_number);
  if (it == entries_.end()) return;
  // Out of the table before anything can fail, so the failure path doesn't
  // close it a second time.
  Entry entry = std::move(it->second);
  entries_.erase(it);
  if (entry.input) line_ends_[file_number] = entry.input->ScanOfConsumed();
  const ErrorNumber refusal = entry.output_file ? entry.output_file->Close()
                                                : entry.input_file->Close();
  if (refusal != ErrorNumber::kNone) Fail(refusal, where);
}

void FileTable::CloseAll(Position where) {
  while (!entries_.empty()) CloseFile(entries_.begin()->first, where);
}

void FileTable::CloseAllQuietly() noexcept {
  // Each file's destructor closes it, and removes a new file not renamed.
  entries_.clear();
}

}  // namespace text
