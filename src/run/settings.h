// The settings a run reads, in two layers: a name set in the process's
// environment (even empty) has its value there; otherwise the settings
// file's last line for it gives it, where the name begins with TOLV_ (the
// file's other names are no settings of tolv's, and answer nothing).
// TOLV_DRIVE_c stands for TOLV_DRIVE_C within each layer, as drive c: is
// drive C:.
//
// main makes one over the process's environment and hands it to all that
// read the environment; the run fills in the file's layer once it has read
// the file (run/board_settings.h).  Before that, it is the environment.
#ifndef SRC_RUN_SETTINGS_H_
#define SRC_RUN_SETTINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "run/settings_file.h"

namespace run {

/// What named the settings file.
enum class SettingsNamedBy {
  kInstall,      // none did: the install's own (build_texts::kSettingsFile)
  kOption,       // --settings FILE
  kEnvironment,  // TOLV_SETTINGS=FILE
};

/// Where a setting's value comes from.
struct SettingOrigin {
  enum class Layer { kUnset, kEnvironment, kFile };
  Layer layer = Layer::kUnset;
  // kFile: the file's line that gives it; kEnvironment: the file's line
  // that the environment wins over, 0 where the file doesn't set it.
  int line_number = 0;
};

class Settings final : public platform::Environment {
 public:
  /// Takes no memory from the heap.  `process` must outlive it.
  explicit Settings(const platform::Environment& process) : process_(process) {}

  const char* Get(const char* name) const override;
  std::vector<std::string> NamesBeginningWith(
      std::string_view prefix) const override;

  /// The file read, at `path`, and its settings.
  void TakeFile(std::string path, SettingsNamedBy named_by,
                std::vector<SettingLine> lines);
  /// The install's own file, at `path`, that does not exist.
  void NoteNoFile(std::string path);

  bool has_file() const { return has_file_; }
  /// The file read, or the install's own that is missing; empty before
  /// either is known.
  const std::string& path() const { return path_; }
  SettingsNamedBy named_by() const { return named_by_; }
  /// The file's settings, in its order (empty without a file).
  const std::vector<SettingLine>& file_lines() const { return lines_; }
  const platform::Environment& process() const { return process_; }

  /// The layer that gives `name` its value, as Get takes it.
  SettingOrigin OriginOf(std::string_view name) const;

 private:
  // The file's last line for `name` (or the other case of a drive's
  // letter), or null.
  const SettingLine* FileLineOf(std::string_view name) const;

  const platform::Environment& process_;
  bool has_file_ = false;
  std::string path_;
  SettingsNamedBy named_by_ = SettingsNamedBy::kInstall;
  std::vector<SettingLine> lines_;
};

}  // namespace run

#endif  // SRC_RUN_SETTINGS_H_
