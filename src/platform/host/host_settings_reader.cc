#include "platform/host/host_settings_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/host_path_walk.h"
#include "platform/trust/host_trust.h"
#include "platform/trust/settings_trust.h"

namespace platform {
namespace {

SettingsFileText Refused(std::string words) {
  return {ErrorNumber::kAccessRefused, std::move(words), {}};
}

// Why the steps of the walk are refused, and what to do.
std::string WordsOf(const SettingsTrust& trust, const PathWalk& walk) {
  const PathStep& step = walk.steps[trust.step];
  switch (trust.verdict) {
    case SettingsTrust::Verdict::kAnyoneMayWrite:
      return step.path +
             " may be written by everyone, who could set the board's drives "
             "and texts: remove the write bit: chmod go-w " +
             step.path;
    case SettingsTrust::Verdict::kGroupMayWrite:
      return step.path +
             " may be written by its group, whose members could set the "
             "board's drives and texts: remove the write bit: chmod g-w " +
             step.path;
    case SettingsTrust::Verdict::kOwnedByAnother:
      return step.path +
             (step.kind == PathStep::Kind::kLink ? " is a link of "
                                                 : " belongs to ") +
             UserName(step.owner) +
             ", who could set the board's drives and texts: give it to "
             "root: chown " +
             (step.kind == PathStep::Kind::kLink ? "-h root " : "root ") +
             step.path;
    case SettingsTrust::Verdict::kTrusted:
      break;
  }
  return {};
}

// Reads what `fd` holds from its start: `length` bytes and one more, in one
// read, so that a file that has not grown needs no second read to show its
// end; one that grew is read on, up to the longest a run reads.  0 when
// read; an errno value, or -1 where the file grew past that.
int ReadWhole(int fd, std::size_t length, std::string* text) {
  text->resize(length + 1);
  std::size_t have = 0;
  for (;;) {
    const ssize_t got = read(fd, text->data() + have, text->size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    have += static_cast<std::size_t>(got);
    if (got == 0 || have < text->size()) break;
    if (text->size() > kLongestSettingsFile) return -1;
    text->resize(text->size() * 2);
  }
  text->resize(have);
  return 0;
}

}  // namespace

SettingsFileText HostSettingsReader::ReadSettingsFile(std::string_view name) {
  const std::string path(name);
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {ErrorNumberOf(errno, HostCall::kOpen), {}, {}};
  SettingsFileText read_text;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    read_text.refusal = ErrorNumberOf(errno, HostCall::kOther);
  } else if (!S_ISREG(status.st_mode)) {
    read_text = Refused(path +
                        " is no regular file (a directory, a pipe or a "
                        "device): name the settings file itself");
  } else if (static_cast<std::size_t>(status.st_size) > kLongestSettingsFile) {
    read_text = Refused(path + " is " + std::to_string(status.st_size) +
                        " bytes long; a settings file takes " +
                        std::to_string(kLongestSettingsFile) + " at most");
  } else {
    // Judged on the path as it is now, and held to the file opened: a name
    // swapped since the open is refused as changed.
    const PathWalk walk = WalkPath(path);
    // Judged for root first: a path that only root could have chosen is
    // trusted by every account, and needs no call to ask for the run's.
    SettingsTrust trust = JudgeSettingsPath(walk.steps, 0);
    if (trust.verdict == SettingsTrust::Verdict::kOwnedByAnother) {
      trust = JudgeSettingsPath(walk.steps, static_cast<unsigned>(geteuid()));
    }
    if (walk.refusal != ErrorNumber::kNone || !walk.end_exists ||
        walk.end != IdentityOf(status)) {
      read_text = Refused(ChangedWhileOpened(path));
    } else if (trust.verdict != SettingsTrust::Verdict::kTrusted) {
      read_text = Refused(WordsOf(trust, walk));
    } else if (const int error =
                   ReadWhole(fd, static_cast<std::size_t>(status.st_size),
                             &read_text.text);
               error != 0) {
      read_text =
          error > 0
              ? SettingsFileText{ErrorNumberOf(error, HostCall::kOther), {}, {}}
              : Refused(path + " grew past " +
                        std::to_string(kLongestSettingsFile) +
                        " bytes while it was read");
    }
  }
  close(fd);
  return read_text;
}

}  // namespace platform
