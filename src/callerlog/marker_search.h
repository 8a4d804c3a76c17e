// Finding logon records in a block of the caller log held in memory, without
// looking at the records one by one: the longest scan reads the whole log,
// and it should take about as long as reading the log does.
#ifndef SRC_CALLERLOG_MARKER_SEARCH_H_
#define SRC_CALLERLOG_MARKER_SEARCH_H_

#include <cstdint>
#include <string_view>

namespace callerlog {

/// Of the 64-byte records that `records` holds (its size a multiple of 64),
/// the index, counting from 0, of the last one that holds "on at" wholly
/// inside it; -1 when none does.  A marker that begins in one record and
/// ends in the next is no marker.
std::int64_t FindLastLogonRecord(std::string_view records);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_MARKER_SEARCH_H_
