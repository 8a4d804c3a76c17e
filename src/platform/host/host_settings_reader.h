// The board's settings file on the host: opened without waiting and
// without taking a terminal (O_NONBLOCK, O_NOCTTY), refused unless it is a
// regular file, judged by its path's steps for the run's effective user
// (platform/trust/settings_trust.h), then read whole, in one read where
// its length allows.  Nothing is opened where the file is missing.
#ifndef SRC_PLATFORM_HOST_HOST_SETTINGS_READER_H_
#define SRC_PLATFORM_HOST_HOST_SETTINGS_READER_H_

#include <string_view>

#include "platform/settings_reader.h"

namespace platform {

class HostSettingsReader final : public SettingsReader {
 public:
  SettingsFileText ReadSettingsFile(Opener& opener,
                                    std::string_view path) override;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_SETTINGS_READER_H_
