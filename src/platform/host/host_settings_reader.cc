#include "platform/host/host_settings_reader.h"

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_probes.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/host_path_walk.h"
#include "platform/trust/host_trust.h"
#include "platform/trust/settings_trust.h"

namespace platform {
namespace {

SettingsFileText Refused(std::string words) {
  return {ErrorNumber::kAccessRefused, std::move(words), {}};
}

std::string NoRegularFile(const std::string& path) {
  return path +
         " is no regular file (a directory, a pipe or a device): name the "
         "settings file itself";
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

// Reads `file` whole from its start: its length at the open and one byte
// more, in one read, so that a file that has not grown needs no second
// read to show its end; one that grew is read on, up to the longest a run
// reads.  kNone when read; kDeviceFailed where the file grew past that.
ErrorNumber ReadWhole(InputFile& file, std::string* text) {
  text->resize(static_cast<std::size_t>(file.facts().length) + 1);
  std::size_t have = 0;
  for (;;) {
    std::size_t got = 0;
    if (const ErrorNumber error =
            file.ReadAt(static_cast<std::int64_t>(have), text->data() + have,
                        text->size() - have, &got);
        error != ErrorNumber::kNone) {
      return error;
    }
    have += got;
    if (got == 0 || have < text->size()) break;
    if (text->size() > kLongestSettingsFile) return ErrorNumber::kDeviceFailed;
    text->resize(text->size() * 2);
  }
  text->resize(have);
  return ErrorNumber::kNone;
}

}  // namespace

SettingsFileText HostSettingsReader::ReadSettingsFile(Opener& opener,
                                                      std::string_view name) {
  HostPath host;
  host.path = std::string(name);
  const std::string& path = host.path;
  std::unique_ptr<InputFile> file;
  if (const Refusal refusal = opener.OpenInput(host, false, &file);
      refusal.is_refused()) {
    // Looked at again only to say why, where the open can't tell a
    // directory from a file the identity may not read.
    if (refusal.number == ErrorNumber::kAccessRefused &&
        refusal.words.empty() &&
        opener.probes().ResolveAsWritten(path).is_directory) {
      return Refused(NoRegularFile(path));
    }
    return {refusal.number, refusal.words, {}};
  }
  const FileFacts& facts = file->facts();
  SettingsFileText read_text;
  if (facts.kind != FileKind::kDisk) {
    read_text = Refused(NoRegularFile(path));
  } else if (static_cast<std::size_t>(facts.length) > kLongestSettingsFile) {
    read_text = Refused(path + " is " + std::to_string(facts.length) +
                        " bytes long; a settings file takes " +
                        std::to_string(kLongestSettingsFile) + " at most");
  } else {
    // Judged on the path as it is now, and held to the file opened: a name
    // swapped since the open is refused as changed.  Judged for root first:
    // a path that only root could have chosen is trusted by every
    // identity.
    const PathWalk walk = WalkPath(path);
    SettingsTrust trust = JudgeSettingsPath(walk.steps, 0);
    if (trust.verdict == SettingsTrust::Verdict::kOwnedByAnother) {
      trust = JudgeSettingsPath(walk.steps, static_cast<unsigned>(geteuid()));
    }
    if (walk.refusal != ErrorNumber::kNone || !walk.end_exists ||
        walk.end != facts.identity) {
      read_text = Refused(ChangedWhileOpened(path));
    } else if (trust.verdict != SettingsTrust::Verdict::kTrusted) {
      read_text = Refused(WordsOf(trust, walk));
    } else if (const ErrorNumber error = ReadWhole(*file, &read_text.text);
               error != ErrorNumber::kNone) {
      read_text = error != ErrorNumber::kDeviceFailed
                      ? SettingsFileText{error, {}, {}}
                      : Refused(path + " grew past " +
                                std::to_string(kLongestSettingsFile) +
                                " bytes while it was read");
    }
  }
  file->Close();
  return read_text;
}

}  // namespace platform
