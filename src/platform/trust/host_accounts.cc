#include "platform/trust/host_accounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {
namespace {

// The whole of a file of the system, however long it is; nothing where it
// can't be opened or read to its end, as an answer from part of the file
// could name the wrong group.
std::optional<std::string> ReadWhole(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  // Read into memory that is not cleared first, so that only the pages
  // the file fills are touched; a read of a disk file that gives less than
  // was asked for has come to its end, so most files take one read.
  constexpr std::size_t kChunk = 64 * 1024;
  const std::unique_ptr<char[]> chunk =
      std::make_unique_for_overwrite<char[]>(kChunk);
  std::string text;
  for (;;) {
    const ssize_t count = read(fd, chunk.get(), kChunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      close(fd);
      return std::nullopt;
    }
    text.append(chunk.get(), static_cast<std::size_t>(count));
    if (static_cast<std::size_t>(count) < kChunk) break;
  }
  close(fd);
  return text;
}

// The blanks of the C locale's isspace.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view WithoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The `index`th field (from 0) of a line of colon-separated fields; with
// `to_end`, the rest of the line from there, colons and all.
std::string_view Field(std::string_view line, int index, bool to_end = false) {
  for (; index > 0; --index) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    line.remove_prefix(colon + 1);
  }
  return to_end ? line : line.substr(0, line.find(':'));
}

// A uid or gid as the C library reads one (strtoul's way): blanks before
// it, one sign, decimal digits and nothing after them; a minus wraps round
// 64 bits, and a value past 32 bits is no id.
bool ParseId(std::string_view text, unsigned* id) {
  text = WithoutLeadingBlanks(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (negative || text.front() == '+')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (negative) value = 0 - value;
  if (value > 0xffffffffu) return false;
  *id = static_cast<unsigned>(value);
  return true;
}

// Calls `each` with every entry of `text`, as the C library's lookups by
// name and number find them: a line ends at its first NUL, blanks before
// it don't count, and an empty line, a comment and a name that begins
// with + or - (an escape to NIS of old) are no entry.  (Its initgroups
// counts the last two as groups; a group that only it would give is left
// out, so that a run never has a group the file does not plainly give.)
template <typename Each>
void ForEachEntry(std::string_view text, Each&& each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    line = WithoutLeadingBlanks(line.substr(0, line.find('\0')));
    if (!line.empty() && line.front() != '#' && line.front() != '+' &&
        line.front() != '-') {
      each(line);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Whether `name` is among a group line's members: names separated by
// commas, each after any blanks (which end none of them).
bool ListsMember(std::string_view members, std::string_view name) {
  while (true) {
    const std::size_t comma = members.find(',');
    const std::string_view member =
        WithoutLeadingBlanks(members.substr(0, comma));
    if (!member.empty() && member == name) return true;
    if (comma == std::string_view::npos) return false;
    members.remove_prefix(comma + 1);
  }
}

// The user's name and primary group: name:password:uid:gid:..., the first
// line for the uid, as login takes it.
Account PasswdLineIn(std::string_view passwd, unsigned user) {
  Account account;
  ForEachEntry(passwd, [&](std::string_view line) {
    unsigned uid = 0;
    unsigned gid = 0;
    if (account.exists || !ParseId(Field(line, 2), &uid) || uid != user ||
        !ParseId(Field(line, 3), &gid)) {
      return;
    }
    account.exists = true;
    account.name = Field(line, 0);
    account.group = gid;
  });
  return account;
}

}  // namespace

Account AccountOf(unsigned user) {
  return AccountInFiles("/etc/passwd", "/etc/group", user);
}

Account AccountInFiles(const char* passwd_path, const char* group_path,
                       unsigned user) {
  const std::optional<std::string> passwd = ReadWhole(passwd_path);
  if (!passwd || !PasswdLineIn(*passwd, user).exists) return {};
  const std::optional<std::string> group = ReadWhole(group_path);
  if (!group) return {};
  return AccountIn(*passwd, *group, user);
}

Account AccountIn(std::string_view passwd, std::string_view group,
                  unsigned user) {
  Account account = PasswdLineIn(passwd, user);
  if (!account.exists) return account;
  // name:password:gid:member,member,... to the end of the line.
  ForEachEntry(group, [&](std::string_view line) {
    unsigned gid = 0;
    if (ParseId(Field(line, 2), &gid) && gid != account.group &&
        ListsMember(Field(line, 3, true), account.name)) {
      account.groups.push_back(gid);
    }
  });
  std::sort(account.groups.begin(), account.groups.end());
  account.groups.erase(
      std::unique(account.groups.begin(), account.groups.end()),
      account.groups.end());
  account.groups.insert(account.groups.begin(), account.group);
  return account;
}

std::string GroupName(unsigned group) {
  std::string name;
  bool found = false;
  ForEachEntry(ReadWhole("/etc/group").value_or(""),
               [&](std::string_view line) {
                 unsigned gid = 0;
                 if (!found && ParseId(Field(line, 2), &gid) && gid == group) {
                   found = true;
                   name = Field(line, 0);
                 }
               });
  return name.empty() ? "group " + std::to_string(group) : name;
}

std::string UserName(unsigned user) {
  const Account account =
      PasswdLineIn(ReadWhole("/etc/passwd").value_or(""), user);
  return account.exists ? account.name : "user " + std::to_string(user);
}

std::vector<unsigned> RunGroups() {
  // Asked for the count first, then fetched; asked again in the unlikely
  // case that the count grew in between.
  while (true) {
    const int count = getgroups(0, nullptr);
    if (count <= 0) return {};
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int fetched = getgroups(count, groups.data());
    if (fetched >= 0) return {groups.begin(), groups.begin() + fetched};
    if (errno != EINVAL) return {};
  }
}

}  // namespace platform
