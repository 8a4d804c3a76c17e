// Sequential text files, opened by number: the node configuration file and
// the header file are read by item (text/item_syntax.h), the display file is
// replaced whole, and the caller log is read by record.  Every failure ends
// the run through RunError at the caller's `where`.
//
// Nothing is opened before the run's rights are decided from the
// configuration's name (DecideRights, platform::FileSystem::ActFor):
// every later open goes through the opener that gave.  An input read by
// item is read whole at its first item (text/input_buffer.h).  Output is
// put in the file's place in one piece once it is complete (Prepare, then
// Commit), so that a file is either as it was or whole.  Nothing ever
// writes an end-of-file byte (1Ah).
//
// A name is looked up once (Resolve), and what the lookup found is what
// the open uses.
#ifndef SRC_TEXT_FILE_TABLE_H_
#define SRC_TEXT_FILE_TABLE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "failure/error_number.h"
#include "failure/position.h"
#include "failure/run_error.h"
#include "platform/file_system.h"
#include "text/file_name.h"
#include "text/input_buffer.h"
#include "text/line_end_scan.h"

namespace text {

/// A line to be written, and the place in the program it stands for, which
/// a write that stops in it reports.
struct OutputLine {
  std::string text;  // without its line end
  Position where;
};

class FileTable {
 public:
  /// `file_system` must outlive the table.
  explicit FileTable(platform::FileSystem& file_system);
  /// Closes whatever is still open, ignoring refusals.
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  /// Applies the name rules and looks the name up, for the open that
  /// follows.  Never fails: what stands in the way is reported by the open.
  FileName Resolve(std::string_view name);

  /// The file system the table opens its files in: for a check, which
  /// takes a run's steps on one that changes nothing.
  platform::FileSystem& file_system() { return file_system_; }

  /// Where relative host paths start, for reports (FileSystem).
  std::string_view WorkingDirectory() {
    return file_system_.WorkingDirectory();
  }

  /// Whether two looked-up names are one disk file (see AreTheSameFile).  A
  /// name the open would refuse is no file.
  static bool NameTheSameFile(const FileName& name, const FileName& other);

  /// Decides the run's rights from the configuration's name (`*config`,
  /// looked up as the identity sees it afterwards), before anything is
  /// opened; a refusal at `owner_at`.  Every open after it goes through
  /// the opener it gives.
  void DecideRights(FileName* config, Position owner_at);

  /// Opens the configuration for reading by item as `file_number`.  A run
  /// as root that has taken its owner's identity and may not read it is
  /// refused at `owner_at`, any other refusal at `where`.
  void OpenConfiguration(const FileName& config, int file_number,
                         Position where, Position owner_at);

  /// The run's rights: whose identity the run took ("bbs, the
  /// configuration's owner"), empty for its own or before it is decided.
  std::string_view identity() const { return identity_.view(); }

  /// The run's opener, for a file that is not opened by number (--json's).
  /// None before DecideRights: a fault of the program, error 51.
  platform::Opener& opener(Position where);
  /// Whether the run's rights are decided, so that it has an opener.
  bool has_opener() const { return opener_ != nullptr; }

  /// Opens an existing file for reading by item.  Missing: 53.  A disk
  /// file that is open here for writing: 70 at `is_being_written`.
  void OpenInput(const FileName& name, int file_number, Position where,
                 Position is_being_written);

  /// Opens a file to be replaced whole (platform::Opener::OpenReplaced, as
  /// the display file), and leaves it as it is.  The file opened is
  /// compared with `inputs`, disk files the run reads: when it is one of
  /// them it is refused with error 70 at `is_an_input`, left as it was (and
  /// so is the file held by Hold, should another run have replaced it in
  /// between).  What replacing it will do is its plan: the caller refuses a
  /// plan that refuses it.
  const platform::ReplacedFile& OpenOutput(
      const FileName& name, int file_number, Position where,
      const platform::ContentTest& test,
      std::span<const platform::FileIdentity> inputs, Position is_an_input);

  /// What replacing the output file open as `file_number` will do.
  const platform::ReplacePlan& OutputPlan(int file_number, Position where);

  /// Makes the output file open as `file_number`, empty, where it was
  /// missing (ReplacedFile::Create); refused at `where`.
  void CreateOutput(int file_number, Position where);

  /// Holds the output file against every other run that holds it, from
  /// here until it is closed (ReplacedFile::Hold): refused at `hold_at`.
  /// Returns whether it has changed since it was opened (another run
  /// replaced it, or wrote it).
  bool HoldOutput(int file_number, Position hold_at);

  /// Writes `lines`, each ended by CR LF, where they will replace the
  /// output file open as `file_number`, which stays as it is
  /// (ReplacedFile::Prepare) ...
  void PrepareOutput(int file_number, std::span<const OutputLine> lines,
                     Position hold_at);
  /// ... and then puts them in its place (ReplacedFile::Commit).  A write
  /// that stops short (a full disk, 61): the failure is at the `where` of
  /// the line it stopped in, and the file is as it was (a device keeps
  /// what it took); any other refusal at `hold_at`.
  void CommitOutput(int file_number, std::span<const OutputLine> lines,
                    Position hold_at);

  /// Opens a file for reading by record, read-only; a missing file is
  /// first created empty.  A disk file that is open here for writing: 70
  /// at `is_being_written`.
  void OpenRecordInput(const FileName& name, int file_number, Position where,
                       Position is_being_written);

  /// Of an open file: which file the number holds.
  platform::FileIdentity IdentityOf(int file_number, Position where);

  /// What the line ends of the input read by item as `file_number` (open,
  /// or closed since) tell, as far as its items were read.
  LineEndScan LineEndsOf(int file_number) const;

  /// The file offset of the next byte that reading the input file open as
  /// `file_number` by item would take; -1 for one that isn't open so.
  std::int64_t InputPosition(int file_number) const;

  /// The bytes of the input file open as `file_number` after what its items
  /// took, as far as they were read; none for one that isn't open so.
  std::string_view InputRest(int file_number) const;

  /// Ends the run with `error_number` at `where`, carrying `refusal_words`
  /// (why, where the file system could say more) and, once a run as root
  /// took another user's identity, that identity with a refusal of access.
  [[noreturn]] void Fail(ErrorNumber error_number, Position where,
                         std::string_view refusal_words = {}) const;

  /// The next text item.  No data left, or a 1Ah next: 62.  Longer than
  /// MaxTextLength: 15.
  std::string ReadItem(int file_number, Position where);

  /// The text of the next numeric item, as it is collected for conversion
  /// (TextValue converts it).  No data left: 62.
  std::string ReadNumberText(int file_number, Position where);

  /// Whether the data is used up: nothing left, or a 1Ah next.  Consumes
  /// nothing.
  bool AtEnd(int file_number, Position where);

  /// Record access: the file's length when it was opened (0 for a device),
  /// which costs no call ...
  std::int64_t LengthAtOpen(int file_number, Position where);
  /// ... the length now, after a pause of `pause` (InputFile::LengthAfter)
  /// ...
  std::int64_t LengthAfter(int file_number, std::chrono::milliseconds pause,
                           Position where);
  /// ... and one read of up to `size` bytes at `offset`; returns how many.
  std::size_t ReadAt(int file_number, std::int64_t offset, char* buffer,
                     std::size_t size, Position where);

  /// Closes one file.  A number that isn't open is no failure.
  void CloseFile(int file_number, Position where);
  void CloseAll(Position where);

  /// For the failure path: closes everything, ignoring refusals.
  void CloseAllQuietly() noexcept;

 private:
  enum class Mode { kInput, kOutput, kRecord };
  struct Entry {
    Mode mode = Mode::kInput;
    platform::FileKind kind = platform::FileKind::kDisk;
    platform::FileIdentity identity;
    std::unique_ptr<platform::InputFile> input_file;
    std::unique_ptr<platform::ReplacedFile> output_file;
    std::unique_ptr<InputBuffer> input;  // of an input read by item
    // Of an output file: the files it must not be, and where that is told.
    std::vector<platform::FileIdentity> inputs;
    Position is_an_input = Position::kAnywhere;
  };

  // The name rules in their order, and a number already open: a bad name
  // before a number already open, a device name after it.
  void CheckOpen(const FileName& name, int file_number, Position where);
  // Opens a looked-up name for reading as `file_number`, or ends the run
  // with the refusal; a record input is created when missing.
  Entry& OpenForReading(const FileName& name, int file_number, Mode mode,
                        Position where, Position is_being_written);
  Entry& Find(int file_number, Position where);  // 52 when not open
  Entry& FindFor(int file_number, Mode mode, Position where);  // or 54
  // The bytes of `lines`, each ended by CR LF.
  static std::string BytesOf(std::span<const OutputLine> lines);
  // A write of `lines` that stopped after `written` bytes, refused with
  // `refusal`: at the line it stopped in, at `otherwise` past them all.
  [[noreturn]] void FailInLines(const platform::Refusal& refusal,
                                std::size_t written,
                                std::span<const OutputLine> lines,
                                Position otherwise) const;

  platform::FileSystem& file_system_;
  std::unique_ptr<platform::Opener> opener_;
  std::map<int, Entry> entries_;
  // Of the last input read by item under each number, kept after the close.
  std::map<int, LineEndScan> line_ends_;
  // Whose identity the run took, for the failures after it.
  decltype(FailureDetail::identity) identity_;
};

}  // namespace text

#endif  // SRC_TEXT_FILE_TABLE_H_
