// --json FILE: where the list goes, decided at the start of the run on the
// directory opened then, and written there whole after a good one.  What
// a name leads to at the start is all that names decide: a directory of
// FILE's path renamed, or swapped for a link, later changes nothing of
// where the list goes, and FILE's name in that directory is looked at
// again, without following a link, just before it is replaced.
#ifndef SRC_RUN_JSON_FILE_H_
#define SRC_RUN_JSON_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "run/node_files.h"
#include "text/file_table.h"

namespace run {

class JsonFile {
 public:
  /// At the start of the run, once the run's files are looked up and, run
  /// as root, the configuration's owner decided whose the run is: opens
  /// FILE's directory (FileSystem::OpenDirectoryFor), and refuses a FILE
  /// that is one of `node`'s files by its name there (error 70 at position
  /// 140).  A link at FILE of another user, or any other refusal of the
  /// directory: at position 141.  Nothing is written.  Nothing for "-" or
  /// no --json.  `files` (whose file system opens the directory, and whose
  /// failures carry the run's identity) must outlive this, until Write.
  void Open(text::FileTable& files, const std::optional<std::string>& file,
            const NodeFiles& node);

  /// Adds `file` to the run's files that FILE must not be by the time it
  /// is written: one the run made after Open (the display file, the log).
  void AddRunFile(const platform::FileIdentity& file) {
    run_files_.push_back(file);
  }

  /// After the display file is written: "-" to `streams`' output; FILE, as
  /// its name in the directory is now, refused when it is one of the run's
  /// files (70 at 140), then replaced whole by `json` (FileSystem::
  /// ReplaceIn, 141) and the directory closed.  After a failure before
  /// this, the directory stays open until the file system closes it.
  void Write(std::string_view json, platform::StandardStreams& streams);

  /// FILE as given and the host path it came to (after a link followed at
  /// its end), for reports; empty before Open.
  const text::FileName& name() const { return name_; }

  /// Where FILE has a group that the run may not give the new file: why,
  /// and what to do (platform::ReplaceTarget); empty otherwise.
  std::string_view group_warning() const { return target_.group_warning; }

 private:
  text::FileTable* files_ = nullptr;
  bool is_standard_output_ = false;
  platform::ReplaceTarget target_;
  text::FileName name_;
  // The run's files as they were when FILE's directory was opened: the
  // configuration as read, the others where they existed.
  std::vector<platform::FileIdentity> run_files_;
};

}  // namespace run

#endif  // SRC_RUN_JSON_FILE_H_
