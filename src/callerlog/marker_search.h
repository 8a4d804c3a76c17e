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
/// ends in the next is no marker.  Takes the widest search this processor
/// has.
std::int64_t FindLastLogonRecord(std::string_view records);

/// The searches FindLastLogonRecord chooses from, each giving the same
/// answers: 16 bytes compared at once, on every target; 32 and 64 where the
/// target may have them (x86-64's AVX2 and AVX-512), each to be called only
/// where HasWideSearch() or HasWidestSearch() says this processor has them.
std::int64_t FindLastLogonRecordNarrow(std::string_view records);
std::int64_t FindLastLogonRecordWide(std::string_view records);
bool HasWideSearch();
std::int64_t FindLastLogonRecordWidest(std::string_view records);
bool HasWidestSearch();

}  // namespace callerlog

#endif  // SRC_CALLERLOG_MARKER_SEARCH_H_
