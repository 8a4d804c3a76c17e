// --json FILE: where the list goes, decided at the start of the run on the
// directory opened then, and written there whole after a good one, under
// the display file's hold.  What a name leads to at the start is all that
// names decide: a directory of FILE's path renamed, or swapped for a link,
// later changes nothing of where the list goes.  Only a JSON list is
// replaced: a web page or another file named by a slip is refused before
// either list is written.
#ifndef SRC_RUN_JSON_FILE_H_
#define SRC_RUN_JSON_FILE_H_

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "run/node_files.h"
#include "text/file_table.h"

namespace run {

/// What a run looks at of an existing --json file: whether it is a JSON
/// list a run wrote (its own "version" and "callers").
extern const platform::ContentTest kJsonListTest;

class JsonFile {
 public:
  /// At the start of the run, once its files are looked up and its rights
  /// decided: opens FILE with its directory (Opener::OpenReplaced), and
  /// refuses a FILE that is one of `node`'s files by its name there (error
  /// 70 at position 140), one that holds something else than a JSON list
  /// (75 at 141, saying what it holds), and any other refusal of it (141).
  /// Nothing is written.  Nothing for "-" or no --json.  `files` must
  /// outlive this.
  void Open(text::FileTable& files, const std::optional<std::string>& file,
            const NodeFiles& node);

  /// Under the display file's hold: holds FILE too, refuses it when it has
  /// become one of `run_files` (the run's files as they are now, each still
  /// open or kept by the board, so that no number of theirs is another
  /// file's by now: 70 at 140), and writes `json` where it will replace
  /// FILE, which stays as it is (141).  Nothing for "-".
  void Prepare(std::string_view json,
               std::span<const platform::FileIdentity> run_files);

  /// Then puts it in FILE's place and closes it (141).
  void Commit();

  /// "-" only: `json` to `streams`' output.
  void WriteToOutput(std::string_view json,
                     platform::StandardStreams& streams) const;

  /// FILE as given and the host path it came to (a link followed at its
  /// end), for reports; empty before Open.
  const text::FileName& name() const { return name_; }

  /// Where FILE has a group that the run may not give the new file: why,
  /// and what to do (ReplaceFinding::warning); empty otherwise.
  std::string_view group_warning() const {
    return file_ ? std::string_view(file_->finding().warning)
                 : std::string_view();
  }

 private:
  text::FileTable* files_ = nullptr;
  bool is_standard_output_ = false;
  std::unique_ptr<platform::ReplacedFile> file_;
  text::FileName name_;
};

}  // namespace run

#endif  // SRC_RUN_JSON_FILE_H_
