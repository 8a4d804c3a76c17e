// The files of a node's run, each looked up once, before the display file
// is touched: the lookups serve the checks made on the display file and
// then the opens themselves.
#ifndef SRC_RUN_NODE_FILES_H_
#define SRC_RUN_NODE_FILES_H_

#include "text/file_table.h"

namespace run {

struct NodeFiles {
  text::FileName config;  // TOLV<node>.CFG, read and closed by now
  platform::FileIdentity config_read;  // the file that was read as it
  text::FileName caller_log;
  text::FileName display;
  text::FileName header;
};

}  // namespace run

#endif  // SRC_RUN_NODE_FILES_H_
