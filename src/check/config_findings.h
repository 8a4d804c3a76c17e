// What a check says of the configuration as a whole, beside its file and
// its items: how it begins and what follows its fifth item.
#ifndef SRC_CHECK_CONFIG_FINDINGS_H_
#define SRC_CHECK_CONFIG_FINDINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "check/findings.h"
#include "text/file_name.h"

namespace check {

/// "configuration: begins with a UTF-8 byte order mark: save it without
/// one", a likely mistake, where the items as read (`items`) show one.
void DescribeByteOrderMark(const std::vector<std::string>& items,
                           Findings* findings);

/// "configuration: has text after its fifth item, which a run ignores:
/// "2"", a likely mistake, where something but blanks (spaces, tabs, line
/// ends) follows `items_end`, the offset after the fifth item, before the
/// data's end (the file's, or a 1Ah byte): most likely a line that moved
/// every item after it one place down.  The text is shown to its line's
/// end, or its first 40 bytes.  Nothing when reading the file fails: the
/// check has told of its file already.
void DescribeTextAfterItems(const text::FileName& config,
                            std::int64_t items_end, const CheckContext& context,
                            Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_CONFIG_FINDINGS_H_
