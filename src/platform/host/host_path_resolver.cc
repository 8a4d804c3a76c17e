#include "platform/host/host_path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Join(const std::string& directory, std::string_view part) {
  if (directory.empty()) return std::string(part);
  if (directory.back() == '/') return directory + std::string(part);
  return directory + "/" + std::string(part);
}

// The parts of a path that name something: "." and empty parts dropped.
std::vector<std::string_view> PartsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(0, end);
    if (!part.empty() && part != ".") parts.push_back(part);
    path.remove_prefix(end < path.size() ? end + 1 : end);
  }
  return parts;
}

// Where the lookup of a name begins, and what of the name lies below it.
struct Start {
  std::string directory;  // "" for the current directory
  std::string_view rest;
  ErrorNumber refusal = ErrorNumber::kNone;
  std::string refusal_detail;
};

Start StartOf(std::string_view name, const Environment& environment) {
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    char variable[] = "TOLV_DRIVE_?";
    variable[sizeof variable - 2] = UpperAscii(name[0]);
    const char* root = environment.Get(variable);
    // A relative directory would depend on where the board happens to
    // start the program: as good as no mapping at all.
    if (root == nullptr || root[0] != '/') {
      const char* why = root == nullptr   ? " is not set"
                        : root[0] == '\0' ? " is empty"
                                          : " is not an absolute path";
      return {{}, {}, ErrorNumber::kNoSuchDevice, variable + std::string(why)};
    }
    // "C:NAME" lies in the drive's root too: a DOS program's current
    // directory on a drive it has not changed.
    return {root, name.substr(2), ErrorNumber::kNone, {}};
  }
  if (!name.empty() && IsSeparator(name[0])) {
    return {"/", name, ErrorNumber::kNone, {}};
  }
  return {{}, name, ErrorNumber::kNone, {}};
}

// The first entry of `directory` in byte order that differs from `part`
// only in the case of letters; empty when there is none.
ErrorNumber FindOtherSpelling(const std::string& directory,
                              std::string_view part, std::string* entry) {
  entry->clear();
  // A directory we may search but not list holds no other spelling that we
  // could find; the open then reports the name as missing.  Any other
  // trouble (no descriptor left, no memory) is reported as what it is.
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) {
    return errno == EACCES ? ErrorNumber::kNone
                           : ErrorNumberOf(errno, HostCall::kPath);
  }
  while (const dirent* found = readdir(listing)) {
    const std::string_view name = found->d_name;
    if (name == "." || name == ".." || !EqualIgnoringAsciiCase(name, part)) {
      continue;
    }
    // std::string compares as unsigned bytes, which is byte order.
    if (entry->empty() || name < *entry) *entry = name;
  }
  closedir(listing);
  return ErrorNumber::kNone;
}

// One part of a path looked up in its directory.
struct Part {
  enum class Found { kThere, kMissing, kRefused };
  Found found = Found::kMissing;
  std::string path;  // the part's path as found, or as asked for
  ErrorNumber refusal = ErrorNumber::kNone;
  bool is_stated = false;  // `status` is what is there: found exactly
  struct stat status = {};
};

Part LookUp(const std::string& directory, std::string_view part) {
  // Exactly as written first, which is what a board's files mostly are.
  std::string exact = Join(directory, part);
  struct stat status;
  if (stat(exact.c_str(), &status) == 0) {
    return {Part::Found::kThere, std::move(exact), ErrorNumber::kNone, true,
            status};
  }
  // A link that leads nowhere is there all the same.
  if (errno == ENOENT && lstat(exact.c_str(), &status) == 0) {
    return {Part::Found::kThere, std::move(exact)};
  }
  if (errno != ENOENT) {
    return {Part::Found::kRefused, std::move(exact),
            ErrorNumberOf(errno, HostCall::kPath)};
  }
  std::string entry;
  if (const ErrorNumber refusal = FindOtherSpelling(directory, part, &entry);
      refusal != ErrorNumber::kNone) {
    return {Part::Found::kRefused, std::move(exact), refusal};
  }
  if (entry.empty()) return {Part::Found::kMissing, std::move(exact)};
  // Found in other letters.  One that is a file where a directory belongs
  // shows at the next part's lookup, as ENOTDIR.
  return {Part::Found::kThere, Join(directory, entry)};
}

// A file to be created is known by its directory until it exists.
void NoteWhereItWouldBe(const std::string& directory, HostPath* host) {
  struct stat status;
  if (stat(directory.empty() ? "." : directory.c_str(), &status) == 0) {
    host->directory = IdentityOf(status);
  }
}

std::string_view DirectoryOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view()
                                         : path.substr(0, slash + 1);
}

// The name that a symbolic link which leads nowhere would create when
// opened so: its target, followed through every link on the way, as the
// system follows them (up to its limit of 40).
std::string WhereTheLinkLeads(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) {
      break;  // no link (any more)
    }
    const std::string_view leads_to(target, static_cast<std::size_t>(length));
    path = leads_to.front() == '/'
               ? std::string(leads_to)
               : Join(std::string(DirectoryOf(path)), leads_to);
  }
  return path;
}

// What is there, when the whole name has been found; returns its path.  A
// link to a file yet to be created is that file: known by where the link
// leads, so that no guard takes it for another file.
std::string NoteWhatIsThere(Part part, HostPath* host) {
  struct stat status = part.status;
  if (!part.is_stated && stat(part.path.c_str(), &status) != 0) {
    host->dangling_link = part.path;
    std::string leads_to = WhereTheLinkLeads(std::move(part.path));
    NoteWhereItWouldBe(std::string(DirectoryOf(leads_to)), host);
    return leads_to;
  }
  host->exists = true;
  host->is_disk_file = S_ISREG(status.st_mode);
  host->is_directory = S_ISDIR(status.st_mode);
  if (host->is_disk_file) host->length = status.st_size;
  host->identity = IdentityOf(status);
  return std::move(part.path);
}

std::string UpperCased(std::string_view part) {
  std::string upper(part);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

}  // namespace

HostPath ResolveHostPath(std::string_view name,
                         const Environment& environment) {
  HostPath host;
  const Start start = StartOf(name, environment);
  if (start.refusal != ErrorNumber::kNone) {
    host.refusal = start.refusal;
    host.refusal_detail = start.refusal_detail;
    return host;
  }
  std::string resolved = start.directory;
  const std::vector<std::string_view> parts = PartsOf(start.rest);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool is_last = i + 1 == parts.size();
    if (parts[i] == "..") {
      resolved = Join(resolved, parts[i]);
      continue;
    }
    Part part = LookUp(resolved, parts[i]);
    if (part.found == Part::Found::kMissing && is_last) {
      NoteWhereItWouldBe(resolved, &host);
      resolved = Join(resolved, UpperCased(parts[i]));
      break;
    }
    if (part.found != Part::Found::kThere) {
      // For the report: how far the name was found, the rest as written.
      host.refusal = part.found == Part::Found::kMissing
                         ? ErrorNumber::kPathNotFound
                         : part.refusal;
      host.path = std::move(part.path);
      for (++i; i < parts.size(); ++i) host.path = Join(host.path, parts[i]);
      return host;
    }
    resolved = is_last ? NoteWhatIsThere(std::move(part), &host)
                       : std::move(part.path);
  }
  host.path = resolved.empty() ? "." : std::move(resolved);
  return host;
}

HostPath ResolveWrittenPath(std::string_view path) {
  HostPath host;
  host.path = path;
  struct stat status;
  if (stat(host.path.c_str(), &status) == 0) {
    host.exists = true;
    host.is_disk_file = S_ISREG(status.st_mode);
    host.is_directory = S_ISDIR(status.st_mode);
    if (host.is_disk_file) host.length = status.st_size;
    host.identity = IdentityOf(status);
  } else {
    NoteWhereItWouldBe(std::string(DirectoryOf(host.path)), &host);
  }
  return host;
}

}  // namespace platform
