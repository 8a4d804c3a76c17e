#include "run/json_file.h"

#include <algorithm>

#include "failure/run_error.h"

namespace run {

void JsonFile::Open(text::FileTable& files,
                    const std::optional<std::string>& file,
                    const NodeFiles& node) {
  if (!file) return;
  if (*file == "-") {
    is_standard_output_ = true;
    return;
  }
  name_.given = *file;
  name_.host.path = *file;
  platform::FileSystem& file_system = files.file_system();
  if (const ErrorNumber refusal = file_system.OpenDirectoryFor(*file, &target_);
      refusal != ErrorNumber::kNone) {
    files.Fail(refusal, Position::kJsonWrite, target_.refusal_words);
  }
  name_.host = target_.host;
  // Written whole over one of the run's files, it would take the board's
  // log, the node's settings, the header or the list itself.  Told by
  // name first, so that nothing is touched for a slip; a file yet to be
  // made is told by its directory and name.
  for (const std::optional<text::FileName>* run_file :
       {&node.caller_log, &node.config, &node.header, &node.display}) {
    if (text::FileTable::NameTheSameFile(name_, **run_file)) {
      file_system.Close(target_.directory);
      files.Fail(ErrorNumber::kSharingConflict, Position::kJsonIsAFileOfTheRun);
    }
    if ((*run_file)->host.exists && (*run_file)->host.is_disk_file) {
      run_files_.push_back((*run_file)->host.identity);
    }
  }
  if (node.config->host.is_disk_file) run_files_.push_back(node.config_read);
  files_ = &files;
}

void JsonFile::Write(std::string_view json,
                     platform::StandardStreams& streams) {
  if (is_standard_output_) {
    if (!streams.WriteOutput(json)) {
      RunError(ErrorNumber::kDiskFull, Position::kJsonWrite);
    }
    return;
  }
  if (files_ == nullptr) return;
  text::FileTable& files = *files_;
  platform::FileSystem& file_system = files.file_system();
  files_ = nullptr;
  // The name in the directory as it is now, a link not followed: a hard
  // link to one of the run's files put there meanwhile would be replaced
  // with it.
  const platform::HostPath now =
      file_system.LookIn(target_.directory, target_.name);
  ErrorNumber refusal = now.refusal;
  Position where = Position::kJsonWrite;
  if (refusal == ErrorNumber::kNone && now.is_disk_file &&
      std::find(run_files_.begin(), run_files_.end(), now.identity) !=
          run_files_.end()) {
    refusal = ErrorNumber::kSharingConflict;
    where = Position::kJsonIsAFileOfTheRun;
  }
  if (refusal == ErrorNumber::kNone) {
    refusal = file_system.ReplaceIn(target_.directory, target_.name, json);
  }
  const ErrorNumber closed = file_system.Close(target_.directory);
  if (refusal == ErrorNumber::kNone) refusal = closed;
  if (refusal != ErrorNumber::kNone) files.Fail(refusal, where);
}

}  // namespace run
