// The node number, the name of the node configuration file it makes
// (TOLVn.CFG), and that file's five items.
#ifndef SRC_RUN_NODE_CONFIG_H_
#define SRC_RUN_NODE_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_config.h"
#include "text/file_table.h"

namespace run {

/// The node number: the arguments after the program's name joined with
/// single spaces, less the spaces (code 32 only) at its start.  Nothing else
/// is changed or checked; empty means the usage screen.
std::string NodeNumber(const std::vector<std::string>& arguments);

/// "TOLV" + node_number + ".CFG".  Too long a name: error 15.
std::string ConfigFileName(std::string_view node_number);

/// What ReadNodeConfig read, filled in as it goes, so that after a failure
/// it holds the items before.
struct ConfigRead {
  platform::FileIdentity file;  // the file that was read, once it is open
  // The text of each item as it was read (of a number, the text it is
  // converted from).
  std::vector<std::string> items;
  // The file offset after the fifth item and its separator, once it is
  // read, where whatever else the file holds begins; -1 before.
  std::int64_t items_end = -1;
  // What follows there, as far as a likely mistake tells it (kKeptAfter
  // bytes at most): a run reads it no further.
  std::string after_items;
};

/// How much of what follows the fifth item ConfigRead keeps.
inline constexpr std::size_t kKeptAfter = 512;

/// Whether the configuration, as its items were read (ConfigRead::items),
/// begins with a UTF-8 byte order mark, which a run takes
/// as the first bytes of the caller log's name.
bool BeginsWithByteOrderMark(const std::vector<std::string>& items);

/// What to do about it, after "the configuration ".
inline constexpr std::string_view kByteOrderMarkAdvice =
    "begins with a UTF-8 byte order mark: save it without one";

/// Reads the node configuration file (opened as kConfigFileNumber, then
/// closed): three path items, then the caller count and the blank-line
/// count, each number stored in single precision as it is read.  The run's
/// rights are decided from its name first (FileTable::DecideRights): run
/// by root, the run may have taken the identity of the file's owner, and
/// `config_file` is then the name as that identity sees it.  *read gets
/// what was read as it is read.
RunConfig ReadNodeConfig(text::FileTable& files,
                         const text::FileName& config_file, ConfigRead* read);

}  // namespace run

#endif  // SRC_RUN_NODE_CONFIG_H_
