#include "check/dry_run_file_system.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace check {
namespace {

// No device of the host has this number, so that a file made in memory is
// never taken for one of the host's.
constexpr std::uint64_t kMemoryDevice =
    std::numeric_limits<std::uint64_t>::max();

}  // namespace

DryRunFileSystem::~DryRunFileSystem() {
  for (const auto& [number, handle] : handles_) {
    if (handle.host_handle >= 0) host_.Close(handle.host_handle);
  }
}

bool DryRunFileSystem::PassesOver(const platform::HostPath& name) {
  if (!name.exists || name.is_disk_file || name.is_directory) return false;
  if (std::find(passed_over_.begin(), passed_over_.end(), name.path) ==
      passed_over_.end()) {
    passed_over_.push_back(name.path);
  }
  return true;
}

int DryRunFileSystem::Add(Handle handle) {
  const int number = next_handle_++;
  handles_.emplace(number, std::move(handle));
  return number;
}

DryRunFileSystem::Handle* DryRunFileSystem::Find(int handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

ErrorNumber DryRunFileSystem::OpenInMemory(const platform::HostPath& name,
                                           platform::OpenedFile* file) {
  Handle handle;
  handle.kind = PassesOver(name) ? platform::FileKind::kDevice
                                 : platform::FileKind::kDisk;
  file->kind = handle.kind;
  file->identity = name.exists
                       ? name.identity
                       : platform::FileIdentity{kMemoryDevice, next_inode_++};
  file->was_created = !name.exists;
  handle.identity = file->identity;
  file->handle = Add(std::move(handle));
  return ErrorNumber::kNone;
}

ErrorNumber DryRunFileSystem::OpenDirectoryFor(
    std::string_view path, platform::ReplaceTarget* target) {
  const ErrorNumber refusal = host_.OpenDirectoryFor(path, target);
  if (refusal != ErrorNumber::kNone) return refusal;
  Handle handle;
  handle.host_handle = target->directory;
  handle.replaced = target->host;
  target->directory = Add(std::move(handle));
  return ErrorNumber::kNone;
}

platform::HostPath DryRunFileSystem::LookIn(int directory,
                                            std::string_view name) {
  const Handle* open = Find(directory);
  if (open == nullptr || !open->replaced) {
    platform::HostPath refused;
    refused.refusal = ErrorNumber::kBadRequest;
    return refused;
  }
  return host_.LookIn(open->host_handle, name);
}

ErrorNumber DryRunFileSystem::ReplaceIn(int directory, std::string_view,
                                        std::string_view) {
  const Handle* open = Find(directory);
  if (open == nullptr || !open->replaced) return ErrorNumber::kBadRequest;
  PassesOver(*open->replaced);
  std::string why;  // the run's failure tells it
  return probes_.MayWrite(*open->replaced, platform::WriteKind::kWhole, &why);
}

ErrorNumber DryRunFileSystem::OpenForReading(const platform::HostPath& name,
                                             bool create_if_missing,
                                             platform::OpenedFile* file) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  if (name.exists && !name.is_disk_file && !name.is_directory) {
    return OpenInMemory(name, file);
  }
  if (!name.exists && create_if_missing) {
    const ErrorNumber refusal = probes_.MayWrite(
        name, platform::WriteKind::kInPlace, &file->refusal_words);
    if (refusal != ErrorNumber::kNone) return refusal;
    return OpenInMemory(name, file);
  }
  platform::OpenedFile opened;
  const ErrorNumber refusal = host_.OpenForReading(name, false, &opened);
  *file = opened;
  if (refusal != ErrorNumber::kNone) return refusal;
  Handle handle;
  handle.host_handle = opened.handle;
  handle.kind = opened.kind;
  file->handle = Add(std::move(handle));
  return ErrorNumber::kNone;
}

ErrorNumber DryRunFileSystem::OpenForWriting(const platform::HostPath& name,
                                             platform::OpenedFile* file) {
  const ErrorNumber refusal = probes_.MayWrite(
      name, platform::WriteKind::kInPlace, &file->refusal_words);
  if (refusal != ErrorNumber::kNone) return refusal;
  return OpenInMemory(name, file);
}

ErrorNumber DryRunFileSystem::Hold(int handle, platform::FileIdentity* held) {
  const Handle* open = Find(handle);
  if (open == nullptr || open->host_handle >= 0) {
    return ErrorNumber::kBadRequest;
  }
  *held = open->identity;
  return ErrorNumber::kNone;
}

ErrorNumber DryRunFileSystem::ReplaceWhole(int handle, std::string_view bytes,
                                           std::size_t* bytes_written) {
  *bytes_written = 0;
  Handle* open = Find(handle);
  if (open == nullptr || open->host_handle >= 0) {
    return ErrorNumber::kBadRequest;
  }
  if (open->kind == platform::FileKind::kDisk) open->bytes = bytes;
  *bytes_written = bytes.size();
  return ErrorNumber::kNone;
}

ErrorNumber DryRunFileSystem::ActAsOwnerOf(int handle,
                                           platform::OwnerTaken* taken) {
  *taken = {};
  const Handle* open = Find(handle);
  if (open == nullptr) return ErrorNumber::kBadRequest;
  return open->host_handle >= 0 ? host_.ActAsOwnerOf(open->host_handle, taken)
                                : ErrorNumber::kNone;
}

ErrorNumber DryRunFileSystem::ReadAt(int handle, std::int64_t offset,
                                     char* buffer, std::size_t size,
                                     std::size_t* bytes_read) {
  *bytes_read = 0;
  const Handle* open = Find(handle);
  if (open == nullptr || offset < 0) return ErrorNumber::kBadRequest;
  if (open->host_handle >= 0) {
    return host_.ReadAt(open->host_handle, offset, buffer, size, bytes_read);
  }
  const auto start = static_cast<std::size_t>(offset);
  if (open->kind == platform::FileKind::kDisk && start < open->bytes.size()) {
    *bytes_read = std::min(size, open->bytes.size() - start);
    std::memcpy(buffer, open->bytes.data() + start, *bytes_read);
  }
  return ErrorNumber::kNone;
}

ErrorNumber DryRunFileSystem::Length(int handle, std::int64_t* length) {
  *length = 0;
  const Handle* open = Find(handle);
  if (open == nullptr) return ErrorNumber::kBadRequest;
  if (open->host_handle >= 0) return host_.Length(open->host_handle, length);
  *length = static_cast<std::int64_t>(open->bytes.size());
  return ErrorNumber::kNone;
}

ErrorNumber DryRunFileSystem::LengthAfter(int handle,
                                          std::chrono::milliseconds pause,
                                          std::int64_t* length) {
  const Handle* open = Find(handle);
  if (open != nullptr && open->host_handle >= 0) {
    return host_.LengthAfter(open->host_handle, pause, length);
  }
  return Length(handle, length);
}

ErrorNumber DryRunFileSystem::Close(int handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return ErrorNumber::kBadRequest;
  const int host_handle = it->second.host_handle;
  handles_.erase(it);
  return host_handle >= 0 ? host_.Close(host_handle) : ErrorNumber::kNone;
}

}  // namespace check
