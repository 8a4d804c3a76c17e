// What a disk file carries besides its bytes, mode, owner and group, that a
// new file made in its place would lose: ACL entries, extended attributes
// and the file attributes that chattr sets.
#ifndef SRC_PLATFORM_HOST_HOST_ATTRIBUTES_H_
#define SRC_PLATFORM_HOST_HOST_ATTRIBUTES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Attributes {
  // Extended attributes by name, the ACL (system.posix_acl_access) too.
  std::vector<std::string> names;
  bool has_flags = false;  // chattr's, as statx tells them
  // Whether a run may set them all on a new file of its own: an ACL and
  // user.* attributes, and the flags but append-only and immutable, any
  // run; trusted.* and security.* only root.
  bool may_carry = true;

  bool any() const { return !names.empty() || has_flags; }
};

/// Of the file open as `fd`, which statx described with `statx_attributes`
/// (STATX_ATTR_*), for a run that `is_root` or not.  One call where the
/// file has no extended attribute.
Attributes AttributesOf(int fd, std::uint64_t statx_attributes, bool is_root);

/// Gives the file open as `to` what the one open as `from` carries (the
/// ACL after the mode, as setting an ACL sets the mode's group bits from
/// it); false where one can't be set, with errno kept.
bool CarryAttributes(int from, int to, const Attributes& attributes);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_ATTRIBUTES_H_
