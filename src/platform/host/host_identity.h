// Which file a host stat describes, as the program compares files.
#ifndef SRC_PLATFORM_HOST_HOST_IDENTITY_H_
#define SRC_PLATFORM_HOST_HOST_IDENTITY_H_

#include <sys/stat.h>

#include <cstdint>

#include "platform/file_system.h"

namespace platform {

inline FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_IDENTITY_H_
