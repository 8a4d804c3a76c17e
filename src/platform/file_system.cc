#include "platform/file_system.h"

namespace platform {

bool AreTheSameFile(const HostPath& name, const HostPath& other) {
  if (name.refusal != ErrorNumber::kNone ||
      other.refusal != ErrorNumber::kNone) {
    return false;
  }
  if (name.exists != other.exists) return false;
  if (name.exists) {
    return name.is_disk_file && other.is_disk_file &&
           name.identity == other.identity;
  }
  auto last_part = [](std::string_view path) {
    return path.substr(path.find_last_of('/') + 1);
  };
  return name.directory == other.directory &&
         last_part(name.path) == last_part(other.path);
}

}  // namespace platform
