#include "platform/host/host_attributes.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string_view>

namespace platform {
namespace {

// The file attributes statx tells of that chattr sets and a new file lacks.
constexpr std::uint64_t kCarriedFlags =
    STATX_ATTR_COMPRESSED | STATX_ATTR_NODUMP;
// ... and those no run sets on a new file to replace one (and that keep
// the file from being replaced or written anyway).
constexpr std::uint64_t kKeptFlags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

bool MayCarry(std::string_view name, bool is_root) {
  if (name.starts_with("user.") || name == "system.posix_acl_access") {
    return true;
  }
  return is_root &&
         (name.starts_with("trusted.") || name.starts_with("security."));
}

}  // namespace

Attributes AttributesOf(int fd, std::uint64_t statx_attributes, bool is_root) {
  Attributes attributes;
  attributes.has_flags = (statx_attributes & (kCarriedFlags | kKeptFlags)) != 0;
  if ((statx_attributes & kKeptFlags) != 0) attributes.may_carry = false;
  std::string list(4096, '\0');
  ssize_t length = flistxattr(fd, list.data(), list.size());
  if (length < 0 && errno == ERANGE) {
    length = flistxattr(fd, nullptr, 0);
    if (length > 0) {
      list.resize(static_cast<std::size_t>(length));
      length = flistxattr(fd, list.data(), list.size());
    }
  }
  // A file system without extended attributes has none to lose.
  if (length <= 0) return attributes;
  std::string_view names(list.data(), static_cast<std::size_t>(length));
  while (!names.empty()) {
    const std::string_view name = names.substr(0, names.find('\0'));
    if (!name.empty()) {
      attributes.names.emplace_back(name);
      if (!MayCarry(name, is_root)) attributes.may_carry = false;
    }
    names.remove_prefix(std::min(names.size(), name.size() + 1));
  }
  return attributes;
}

bool CarryAttributes(int from, int to, const Attributes& attributes) {
  std::string value;
  for (const std::string& name : attributes.names) {
    ssize_t length = fgetxattr(from, name.c_str(), nullptr, 0);
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length));
    length = fgetxattr(from, name.c_str(), value.data(), value.size());
    if (length < 0 || fsetxattr(to, name.c_str(), value.data(),
                                static_cast<std::size_t>(length), 0) != 0) {
      return false;
    }
  }
  if (attributes.has_flags) {
    int flags = 0;
    if (ioctl(from, FS_IOC_GETFLAGS, &flags) != 0 ||
        ioctl(to, FS_IOC_SETFLAGS, &flags) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace platform
