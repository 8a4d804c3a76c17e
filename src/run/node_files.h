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

  /// Where the file of `role` is kept; null for a role of no file.
  std::optional<text::FileName>* SlotOf(FileRole role) {
    return SlotIn(*this, role);
  }

  /// The file of `role`; null when it has not been looked up.
  const text::FileName* Of(FileRole role) const {
    const std::optional<text::FileName>* file = SlotIn(*this, role);
    return file && *file ? &**file : nullptr;
  }

 private:
  // One switch for the const and the other.
  template <typename Files>
  static auto SlotIn(Files& files, FileRole role) -> decltype(&files.config) {
    switch (role) {
      case FileRole::kConfiguration:
        return &files.config;
      case FileRole::kCallerLog:
        return &files.caller_log;
      case FileRole::kDisplayFile:
        return &files.display;
      case FileRole::kHeader:
        return &files.header;
      case FileRole::kJsonList:
        return &files.json;
      case FileRole::kNone:
        break;
    }
    return nullptr;
  }
};

}  // namespace run

#endif  // SRC_RUN_NODE_FILES_H_
