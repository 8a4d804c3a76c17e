// The board's settings file, read whole as the run reads it: once, at the
// start of the run's work, before anything that the settings decide.
#ifndef SRC_PLATFORM_SETTINGS_READER_H_
#define SRC_PLATFORM_SETTINGS_READER_H_

#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/file_system.h"

namespace platform {

struct SettingsFileText {
  /// kNone when read; kFileNotFound or kPathNotFound where there is no such
  /// file; otherwise a refusal, kAccessRefused with `words` where the file
  /// is no regular file, too long or one that someone other than root and
  /// the run's account could have chosen.
  ErrorNumber refusal = ErrorNumber::kNone;
  std::string words;  // a refusal's: why, naming the path, and what to do
  std::string text;   // the whole file, where read
};

class SettingsReader {
 public:
  virtual ~SettingsReader() = default;

  /// Reads the regular file at the host path `path` (as written: no drive
  /// letters, relative to the working directory) whole, opened by `opener`
  /// with the run's rights, as every file of the run is, and judged by
  /// platform/trust/settings_trust.h for the identity the run took.
  /// Changes nothing.
  virtual SettingsFileText ReadSettingsFile(Opener& opener,
                                            std::string_view path) = 0;
};

/// The longest settings file a run reads.
inline constexpr std::size_t kLongestSettingsFile = 64 * 1024;

}  // namespace platform

#endif  // SRC_PLATFORM_SETTINGS_READER_H_
