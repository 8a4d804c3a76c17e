#include "platform/fakes/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

MemoryFileSystem::File& MemoryFileSystem::Make(std::string_view name) {
  auto it = files_.find(name);
  if (it == files_.end()) {
    it = files_.emplace(std::string(name), File{}).first;
    it->second.inode = next_inode_++;
  }
  return it->second;
}

void MemoryFileSystem::SetFile(std::string_view name, std::string_view bytes) {
  File& file = Make(name);
  file.bytes = bytes;
  file.is_device = false;
}

void MemoryFileSystem::Append(std::string_view name, std::string_view bytes) {
  Make(name).bytes.append(bytes);
}

void MemoryFileSystem::SetDevice(std::string_view name,
                                 std::string_view bytes) {
  File& file = Make(name);
  file.bytes = bytes;
  file.is_device = true;
}

std::string MemoryFileSystem::Contents(std::string_view name) const {
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second.bytes;
}

bool MemoryFileSystem::Exists(std::string_view name) const {
  return files_.find(name) != files_.end();
}

void MemoryFileSystem::FailOpensOf(std::string_view name,
                                   ErrorNumber error_number) {
  refusals_[std::string(name)] = error_number;
}

void MemoryFileSystem::FailHoldsOf(std::string_view name,
                                   ErrorNumber error_number) {
  hold_refusals_[std::string(name)] = error_number;
}

void MemoryFileSystem::HoldByAnother(std::string_view name) {
  held_by_another_.insert(std::string(name));
}

void MemoryFileSystem::RefuseAsChosenByOthers(std::string_view name,
                                              std::string_view words) {
  FailOpensOf(name, ErrorNumber::kAccessRefused);
  refusal_words_[std::string(name)] = words;
}

void MemoryFileSystem::SetOwner(std::string_view name, std::string_view owner) {
  owners_[std::string(name)] = owner;
}

void MemoryFileSystem::SetFreeSpace(std::size_t bytes) { free_space_ = bytes; }

void MemoryFileSystem::FailRead(int read_number, ErrorNumber error_number) {
  failing_read_ = read_number;
  failing_read_error_ = error_number;
}

void MemoryFileSystem::SetBeforeRead(BeforeRead before_read) {
  before_read_ = std::move(before_read);
}

void MemoryFileSystem::SetAfterRead(AfterRead after_read) {
  after_read_ = std::move(after_read);
}

ErrorNumber MemoryFileSystem::Refusal(std::string_view name,
                                      std::string* words) {
  auto it = refusals_.find(name);
  if (const auto said = refusal_words_.find(name);
      words != nullptr && said != refusal_words_.end()) {
    *words = said->second;
  }
  return it == refusals_.end() ? ErrorNumber::kNone : it->second;
}

ErrorNumber MemoryFileSystem::OpenHandle(std::string_view name,
                                         bool is_for_writing,
                                         OpenedFile* file) {
  const int handle = next_handle_++;
  handles_[handle] = Handle{std::string(name), is_for_writing};
  const File& opened = files_.find(name)->second;
  file->handle = handle;
  file->kind = opened.is_device ? FileKind::kDevice : FileKind::kDisk;
  file->identity = {0, opened.inode};
  file->length =
      opened.is_device ? 0 : static_cast<std::int64_t>(opened.bytes.size());
  return ErrorNumber::kNone;
}

MemoryFileSystem::Handle* MemoryFileSystem::FindHandle(int handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

HostPath MemoryFileSystem::Resolve(std::string_view name) {
  HostPath host;
  host.path = name;
  const auto it = files_.find(name);
  if (it != files_.end()) {
    host.exists = true;
    host.is_disk_file = !it->second.is_device;
    if (host.is_disk_file) {
      host.length = static_cast<std::int64_t>(it->second.bytes.size());
    }
    host.identity = {0, it->second.inode};
  }
  return host;
}

ErrorNumber MemoryFileSystem::Open(const HostPath& name, bool may_create,
                                   bool is_for_writing, OpenedFile* file) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  if (const ErrorNumber refusal = Refusal(name.path, &file->refusal_words);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  const bool is_missing = !Exists(name.path);
  if (is_missing) {
    if (!may_create) return ErrorNumber::kFileNotFound;
    Make(name.path);
    changed_names_.insert(name.path);
  }
  const ErrorNumber opened = OpenHandle(name.path, is_for_writing, file);
  file->was_created = is_missing;
  return opened;
}

ErrorNumber MemoryFileSystem::OpenForReading(const HostPath& name,
                                             bool create_if_missing,
                                             OpenedFile* file) {
  return Open(name, create_if_missing, false, file);
}

ErrorNumber MemoryFileSystem::OpenForWriting(const HostPath& name,
                                             OpenedFile* file) {
  return Open(name, true, true, file);
}

ErrorNumber MemoryFileSystem::MayWrite(const HostPath& name, WriteKind,
                                       std::string* why) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  return Refusal(name.path, why);
}

void MemoryFileSystem::SetBeforeWrite(BeforeWrite before_write) {
  before_write_ = std::move(before_write);
}

ErrorNumber MemoryFileSystem::ReplaceIn(int directory, std::string_view file,
                                        std::string_view bytes) {
  const Handle* open = FindHandle(directory);
  if (open == nullptr || !open->is_directory) return ErrorNumber::kBadRequest;
  const HostPath name = Resolve(open->name + std::string(file));
  if (const ErrorNumber refusal = Refusal(name.path);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  files_.erase(name.path);
  SetFile(name.path, bytes);
  changed_names_.insert(name.path);
  writes_.push_back(Written{name.path, std::string(bytes)});
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::OpenDirectoryFor(std::string_view path,
                                               ReplaceTarget* target) {
  if (const ErrorNumber refusal = Refusal(path, &target->refusal_words);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  const std::size_t slash = path.find_last_of('/');
  const std::size_t name_start =
      slash == std::string_view::npos ? 0 : slash + 1;
  if (name_start == path.size()) return ErrorNumber::kAccessRefused;
  const int handle = next_handle_++;
  Handle& directory = handles_[handle];
  directory.name = path.substr(0, name_start);
  directory.is_directory = true;
  target->directory = handle;
  target->name = path.substr(name_start);
  target->host = Resolve(path);
  return ErrorNumber::kNone;
}

HostPath MemoryFileSystem::LookIn(int directory, std::string_view name) {
  const Handle* open = FindHandle(directory);
  if (open == nullptr || !open->is_directory) {
    HostPath refused;
    refused.refusal = ErrorNumber::kBadRequest;
    return refused;
  }
  return Resolve(open->name + std::string(name));
}

ErrorNumber MemoryFileSystem::Hold(int handle, FileIdentity* held) {
  Handle* open = FindHandle(handle);
  if (open == nullptr || !open->is_for_writing) return ErrorNumber::kBadRequest;
  if (const auto it = hold_refusals_.find(open->name);
      it != hold_refusals_.end()) {
    return it->second;
  }
  held_names_.push_back(open->name);
  *held = {0, files_[open->name].inode};
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::IsHeld(const HostPath& name, bool* is_held) {
  *is_held = false;
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  if (const ErrorNumber refusal = Refusal(name.path);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  *is_held = held_by_another_.count(name.path) != 0;
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::ActAsOwnerOf(int handle, OwnerTaken* taken) {
  *taken = {};
  Handle* open = FindHandle(handle);
  if (open == nullptr) return ErrorNumber::kBadRequest;
  owners_taken_.push_back(open->name);
  if (const auto owner = owners_.find(open->name); owner != owners_.end()) {
    taken->identity = owner->second + ", the configuration's owner";
  }
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::ReadAt(int handle, std::int64_t offset,
                                     char* buffer, std::size_t size,
                                     std::size_t* bytes_read) {
  *bytes_read = 0;
  Handle* open = FindHandle(handle);
  if (open == nullptr || offset < 0) return ErrorNumber::kBadRequest;
  reads_.push_back(Read{open->name, offset, size});
  if (static_cast<int>(reads_.size()) == failing_read_) {
    return failing_read_error_;
  }
  // A copy: the hooks may change the files, and with them this handle's.
  const std::string name = open->name;
  if (before_read_) before_read_(name, offset);
  const ErrorNumber refusal = ReadFile(name, offset, buffer, size, bytes_read);
  if (after_read_) after_read_(name, offset, *bytes_read);
  return refusal;
}

ErrorNumber MemoryFileSystem::ReadFile(const std::string& name,
                                       std::int64_t offset, char* buffer,
                                       std::size_t size,
                                       std::size_t* bytes_read) {
  File& file = files_[name];
  if (file.is_device) {
    *bytes_read = std::min(size, file.bytes.size());
    std::memcpy(buffer, file.bytes.data(), *bytes_read);
    file.bytes.erase(0, *bytes_read);
    return ErrorNumber::kNone;
  }
  const std::size_t start = static_cast<std::size_t>(offset);
  if (start >= file.bytes.size()) return ErrorNumber::kNone;
  *bytes_read = std::min(size, file.bytes.size() - start);
  std::memcpy(buffer, file.bytes.data() + start, *bytes_read);
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::ReplaceWhole(int handle, std::string_view bytes,
                                           std::size_t* bytes_written) {
  *bytes_written = 0;
  Handle* open = FindHandle(handle);
  if (open == nullptr || !open->is_for_writing) return ErrorNumber::kBadRequest;
  if (before_write_) before_write_(open->name);
  writes_.push_back(Written{open->name, std::string(bytes)});
  File& file = files_[open->name];
  std::size_t room = bytes.size();
  if (free_space_) room = std::min(room, *free_space_);
  *bytes_written = room;
  if (file.is_device) {
    changed_names_.insert(open->name);
    file.bytes.append(bytes.substr(0, room));
  } else if (room == bytes.size()) {
    changed_names_.insert(open->name);
    file.bytes = bytes;
  }
  if (free_space_)
    *free_space_ -= file.is_device || room == bytes.size() ? room : 0;
  return room < bytes.size() ? ErrorNumber::kDiskFull : ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::Length(int handle, std::int64_t* length) {
  Handle* open = FindHandle(handle);
  if (open == nullptr) return ErrorNumber::kBadRequest;
  const File& file = files_[open->name];
  *length = file.is_device ? 0 : static_cast<std::int64_t>(file.bytes.size());
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::LengthAfter(int handle,
                                          std::chrono::milliseconds pause,
                                          std::int64_t* length) {
  const Handle* open = FindHandle(handle);
  if (open == nullptr) return ErrorNumber::kBadRequest;
  if (during_pause_) during_pause_(std::string(open->name), pause);
  return Length(handle, length);
}

ErrorNumber MemoryFileSystem::ListNames(std::string_view directory,
                                        std::vector<std::string>* names) {
  names->clear();
  if (const ErrorNumber refusal = Refusal(directory);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  for (const auto& [name, file] : files_) {
    const std::string_view path = name;
    if (path.starts_with(directory) &&
        path.find('/', directory.size()) == std::string_view::npos) {
      names->push_back(name.substr(directory.size()));
    }
  }
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::Close(int handle) {
  return handles_.erase(handle) == 1 ? ErrorNumber::kNone
                                     : ErrorNumber::kBadRequest;
}

}  // namespace platform
