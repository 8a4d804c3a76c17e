#include "run/json_file.h"

#include <algorithm>

#include "failure/run_error.h"
#include "run/display_file.h"

namespace run {
namespace {

// A JSON list that a run wrote begins so, and has its callers further on.
bool HoldsAJsonList(std::string_view start, std::int64_t) {
  return start.starts_with("{\"version\": ") &&
         start.find("\"callers\": [") != std::string_view::npos;
}

}  // namespace

const platform::ContentTest kJsonListTest = {64 << 10, HoldsAJsonList};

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
  if (const platform::Refusal refusal =
          files.opener(Position::kJsonWrite)
              .OpenReplaced(name_.host, platform::ReplacedUse::kJsonList,
                            kJsonListTest, &file_);
      refusal.is_refused()) {
    files.Fail(refusal.number, Position::kJsonWrite, refusal.words);
  }
  name_.host = file_->found();
  // Written whole over one of the run's files, it would take the board's
  // log, the node's settings, the header or the list itself.  Told by
  // name first, so that nothing is touched for a slip; a file yet to be
  // made is told by its directory and name.
  for (const std::optional<text::FileName>* run_file :
       {&node.caller_log, &node.config, &node.header, &node.display}) {
    if (text::FileTable::NameTheSameFile(name_, **run_file)) {
      files.Fail(ErrorNumber::kSharingConflict, Position::kJsonIsAFileOfTheRun);
    }
  }
  if (name_.host.is_disk_file && name_.host.identity == node.config_read) {
    files.Fail(ErrorNumber::kSharingConflict, Position::kJsonIsAFileOfTheRun);
  }
  const platform::ReplacePlan& plan = file_->plan();
  if (plan.action == platform::ReplacePlan::Action::kRefuse) {
    files.Fail(ErrorNumber::kAccessRefused, Position::kJsonWrite,
               plan.why == platform::ReplacePlan::Why::kSomethingElse
                   ? SomethingElseWords(
                         file_->finding().start, file_->found().length,
                         "a JSON list of callers",
                         "a run replaces only a list it wrote; check the "
                         "file --json names, or empty it if it may be "
                         "replaced")
                   : std::string());
  }
  files_ = &files;
}

void JsonFile::Prepare(std::string_view json,
                       std::span<const platform::FileIdentity> run_files) {
  if (files_ == nullptr) return;
  // Held in turn with the runs that write the same file for another
  // display file; another run may have replaced it meanwhile.
  bool has_changed = false;
  if (const platform::Refusal refusal = file_->Hold(&has_changed);
      refusal.is_refused()) {
    files_->Fail(refusal.number, Position::kJsonWrite, refusal.words);
  }
  const platform::HostPath& now = file_->found();
  if (now.is_disk_file && std::find(run_files.begin(), run_files.end(),
                                    now.identity) != run_files.end()) {
    files_->Fail(ErrorNumber::kSharingConflict, Position::kJsonIsAFileOfTheRun);
  }
  std::size_t written = 0;
  if (const platform::Refusal refusal = file_->Prepare(json, &written);
      refusal.is_refused()) {
    files_->Fail(refusal.number, Position::kJsonWrite, refusal.words);
  }
}

void JsonFile::Commit() {
  if (files_ == nullptr) return;
  text::FileTable& files = *files_;
  files_ = nullptr;
  std::size_t written = 0;
  platform::Refusal refusal = file_->Commit(&written);
  const ErrorNumber closed = file_->Close();
  if (!refusal.is_refused()) refusal.number = closed;
  if (refusal.is_refused()) {
    files.Fail(refusal.number, Position::kJsonWrite, refusal.words);
  }
}

void JsonFile::WriteToOutput(std::string_view json,
                             platform::StandardStreams& streams) const {
  if (is_standard_output_ && !streams.WriteOutput(json)) {
    RunError(ErrorNumber::kDiskFull, Position::kJsonWrite);
  }
}

}  // namespace run
