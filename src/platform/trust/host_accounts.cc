#include "platform/trust/host_accounts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

namespace platform {
namespace {

// The whole of a small file of the system, up to a MiB; empty where it
// can't be read.
std::string ReadSmallFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t count;
  while (text.size() < (1 << 20) &&
         ((count = read(fd, buffer, sizeof buffer)) > 0 ||
          (count < 0 && errno == EINTR))) {
    if (count > 0) text.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return text;
}

// The `index`th field (from 0) of a line of colon-separated fields.
std::string_view Field(std::string_view line, int index) {
  for (; index > 0; --index) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    line.remove_prefix(colon + 1);
  }
  return line.substr(0, line.find(':'));
}

bool ParseId(std::string_view text, unsigned* id) {
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), *id);
  return error == std::errc() && end == text.data() + text.size() &&
         !text.empty();
}

// Calls `each` with every line of `text` but empty ones and comments.
template <typename Each>
void ForEachLine(std::string_view text, Each&& each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty() && line.front() != '#') each(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// The user's name and primary group: name:password:uid:gid:..., the first
// line for the uid, as login takes it.
Account PasswdLineIn(std::string_view passwd, unsigned user) {
  Account account;
  ForEachLine(passwd, [&](std::string_view line) {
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
  const std::string passwd = ReadSmallFile("/etc/passwd");
  if (!PasswdLineIn(passwd, user).exists) return {};
  return AccountIn(passwd, ReadSmallFile("/etc/group"), user);
}

Account AccountIn(std::string_view passwd, std::string_view group,
                  unsigned user) {
  Account account = PasswdLineIn(passwd, user);
  if (!account.exists) return account;
  account.groups.push_back(account.group);
  // name:password:gid:member,member,...
  ForEachLine(group, [&](std::string_view line) {
    unsigned gid = 0;
    if (!ParseId(Field(line, 2), &gid)) return;
    std::string_view members = Field(line, 3);
    while (!members.empty()) {
      const std::size_t comma = members.find(',');
      if (members.substr(0, comma) == account.name) {
        if (gid != account.group) account.groups.push_back(gid);
        break;
      }
      if (comma == std::string_view::npos) break;
      members.remove_prefix(comma + 1);
    }
  });
  return account;
}

std::string GroupName(unsigned group) {
  std::string name;
  ForEachLine(ReadSmallFile("/etc/group"), [&](std::string_view line) {
    unsigned gid = 0;
    if (name.empty() && ParseId(Field(line, 2), &gid) && gid == group) {
      name = Field(line, 0);
    }
  });
  return name.empty() ? "group " + std::to_string(group) : name;
}

std::string UserName(unsigned user) {
  const Account account = PasswdLineIn(ReadSmallFile("/etc/passwd"), user);
  return account.exists ? account.name : "user " + std::to_string(user);
}

}  // namespace platform
