// The files of a node's run, each looked up once, before the display file
// is touched: the lookups serve the checks made on the display file, then
// the opens themselves, and a failure's report names the file of its place
// from here.
#ifndef SRC_RUN_NODE_FILES_H_
#define SRC_RUN_NODE_FILES_H_

#include <optional>

#include "failure/position.h"
#include "text/file_name.h"

namespace run {

// The numbers the run opens its files under.  The configuration is read and
// closed before the caller log is opened, so the two share number 1.
inline constexpr int kConfigFileNumber = 1;
inline constexpr int kCallerLogFileNumber = 1;
inline constexpr int kDisplayFileNumber = 2;
inline constexpr int kHeaderFileNumber = 3;

struct NodeFiles {
  // Each set once it has been looked up.
  std::optional<text::FileName> config;  // TOLV<node>.CFG
  platform::FileIdentity config_read;    // the file that was read as it
  std::optional<text::FileName> caller_log;
  std::optional<text::FileName> display;
  std::optional<text::FileName> header;
  std::optional<text::FileName> json;  // --json's file, not "-"

  /// The file of `role`; null when it has not been looked up.
  const text::FileName* Of(FileRole role) const {
    const std::optional<text::FileName>* file = nullptr;
    switch (role) {
      case FileRole::kConfiguration:
        file = &config;
        break;
      case FileRole::kCallerLog:
        file = &caller_log;
        break;
      case FileRole::kDisplayFile:
        file = &display;
        break;
      case FileRole::kHeader:
        file = &header;
        break;
      case FileRole::kJsonList:
        file = &json;
        break;
      case FileRole::kNone:
        return nullptr;
    }
    return *file ? &**file : nullptr;
  }
};

}  // namespace run

#endif  // SRC_RUN_NODE_FILES_H_
