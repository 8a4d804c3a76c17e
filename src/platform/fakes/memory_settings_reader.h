// Test fake: the settings files a test puts in place, each read as given.
#ifndef SRC_PLATFORM_FAKES_MEMORY_SETTINGS_READER_H_
#define SRC_PLATFORM_FAKES_MEMORY_SETTINGS_READER_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_reader.h"

namespace platform {

class MemorySettingsReader final : public SettingsReader {
 public:
  void Put(const std::string& path, const std::string& text) {
    files_[path] = {ErrorNumber::kNone, "", text};
  }
  /// The file at `path` refused, as the host refuses one it may not trust.
  void Refuse(const std::string& path, ErrorNumber refusal,
              const std::string& words) {
    files_[path] = {refusal, words, ""};
  }

  SettingsFileText ReadSettingsFile(Opener& /*opener*/,
                                    std::string_view path) override {
    read_paths_.emplace_back(path);
    const auto it = files_.find(std::string(path));
    if (it == files_.end()) return {ErrorNumber::kFileNotFound, "", ""};
    return it->second;
  }

  /// Every path asked for, in order.
  const std::vector<std::string>& read_paths() const { return read_paths_; }

 private:
  std::map<std::string, SettingsFileText> files_;
  std::vector<std::string> read_paths_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FAKES_MEMORY_SETTINGS_READER_H_
