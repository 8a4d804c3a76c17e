// The node configuration file's five items, in the order it gives them: the
// one table that the run reads them by and that a check of the set-up
// describes them by.
#ifndef SRC_RUN_CONFIG_ITEMS_H_
#define SRC_RUN_CONFIG_ITEMS_H_

#include <span>
#include <string_view>

#include "failure/position.h"
#include "run/node_files.h"

namespace run {

struct ConfigItem {
  int number;             // 1 to 5, as the file gives them
  std::string_view name;  // "caller log", as a check names it
  bool is_path;           // a path, read as text; otherwise a count
  FileRole role;          // of a path: the file it names
  int file_number;        // of a path: what its file is opened as
  Position read_at;       // reading the item
  Position stored_at;     // of a count: storing it in single precision
};

inline constexpr ConfigItem kConfigItems[] = {
    {1, "caller log", true, FileRole::kCallerLog, kCallerLogFileNumber,
     Position::kConfigCallerLogPath, Position::kConfigCallerLogPath},
    {2, "display file", true, FileRole::kDisplayFile, kDisplayFileNumber,
     Position::kConfigDisplayFilePath, Position::kConfigDisplayFilePath},
    {3, "header", true, FileRole::kHeader, kHeaderFileNumber,
     Position::kConfigHeaderFilePath, Position::kConfigHeaderFilePath},
    {4, "caller count", false, FileRole::kNone, 0, Position::kConfigCallerCount,
     Position::kConfigCallerCountStore},
    {5, "blank-line count", false, FileRole::kNone, 0,
     Position::kConfigBlankLineCount, Position::kConfigBlankLineCountStore},
};

/// The item whose reading or storing failed at `position`; null for a
/// place that reads no item.
inline const ConfigItem* ItemFailedAt(Position position) {
  for (const ConfigItem& item : kConfigItems) {
    if (item.read_at == position || item.stored_at == position) return &item;
  }
  return nullptr;
}

}  // namespace run

#endif  // SRC_RUN_CONFIG_ITEMS_H_
