#include "check/file_findings.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "callerlog/caller_log.h"
#include "check/similar_names.h"
#include "text/line_end_scan.h"

namespace check {
namespace {

constexpr std::int64_t kRecordSize = callerlog::kRecordSize;

// Reads an open file to its end into `scan`; the first refusal, if any.
ErrorNumber ScanFile(platform::FileSystem& files, int handle,
                     text::LineEndScan* scan) {
  char buffer[4096];
  std::int64_t offset = 0;
  for (;;) {
    std::size_t count = 0;
    const ErrorNumber refusal =
        files.ReadAt(handle, offset, buffer, sizeof buffer, &count);
    if (refusal != ErrorNumber::kNone || count == 0) return refusal;
    scan->Take(std::string_view(buffer, count));
    offset += static_cast<std::int64_t>(count);
  }
}

// What the bytes of the configuration or the header tell.
void DescribeLineEnds(FileRole role, const text::LineEndScan& scan,
                      Findings* findings) {
  // Told where one of them joins two lines, and then every one is counted:
  // the file wants all of them made CR LF, the last one too.
  if (scan.joining_line_feeds() > 0) {
    const int bare = scan.bare_line_feeds();
    ReportText line;
    BeginLine(role, &line);
    line.AppendNumber(bare);
    line.Append(bare == 1
                    ? " line feed has no carriage return before it: a run "
                      "ends no line at a line feed alone, so two lines join "
                      "into one item"
                    : " line feeds have no carriage return before them: a "
                      "run ends no line at a line feed alone, so lines join "
                      "into one item");
    line.Append(
        "; convert the file with unix2dos (in the Debian package dos2unix)");
    findings->Add(line, true);
  }
  if (role == FileRole::kHeader && scan.ends_in_spaces()) {
    ReportText line;
    BeginLine(role, &line);
    line.Append(
        "spaces follow its last line end: a run copying it fails with ");
    AppendError(ErrorNumber::kNoDataLeft, &line);
    line.Append("; remove them");
    findings->Add(line);
  }
}

void DescribeLength(std::int64_t length, ReportText* line) {
  if (length == 0) {
    line->Append(": empty, no records");
    return;
  }
  char digits[24];
  const auto append = [&](std::int64_t number) {
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line->Append(
        std::string_view(digits, static_cast<std::size_t>(end - digits)));
  };
  line->Append(": ");
  append(length);
  line->Append(" bytes, ");
  append(length / kRecordSize);
  line->Append(length / kRecordSize == 1 ? " record" : " records");
  if (length % kRecordSize != 0) {
    line->Append(" and ");
    append(length % kRecordSize);
    line->Append(
        " bytes: not a whole number of 64-byte records; the last is a part "
        "record (a record the board is writing, or a log cut short), which "
        "a run ");
    line->Append(callerlog::LastRecordOf(length) > length / kRecordSize
                     ? "examines first"
                     : "passes over");
    line->Append(" once it stops growing");
  }
}

// A file the run reads: the configuration, the caller log or the header.
void DescribeInput(FileRole role, const platform::HostPath& host,
                   const CheckContext& context, Findings* findings) {
  ReportText line;
  BeginLine(role, &line);
  if (IsPipeOrDevice(host)) {
    line.Append("is a pipe or a device: not read by the check");
    if (role == FileRole::kCallerLog) {
      line.Append(" (a run finds no records in it)");
    }
    findings->Add(line);
    return;
  }
  if (!host.exists && role == FileRole::kCallerLog) {
    std::string why;  // the run's failure tells it
    const ErrorNumber refusal =
        context.probes.MayWrite(host, platform::WriteKind::kInPlace, &why);
    if (refusal == ErrorNumber::kNone) {
      line.Append(
          "does not exist: a run creates it empty, the usual sign of a typo "
          "in its name");
    } else {
      line.Append("does not exist, and creating it fails with ");
      AppendError(refusal, &line);
    }
    AppendMeantFiles(host, context, &line);
    findings->Add(line, true);
    return;
  }
  platform::OpenedFile file;
  const ErrorNumber refusal = context.files.OpenForReading(host, false, &file);
  if (refusal != ErrorNumber::kNone) {
    line.Append(!host.exists        ? "does not exist: opening it fails with "
                : host.is_directory ? "is a directory: opening it fails with "
                                    : "exists, but opening it fails with ");
    AppendError(refusal, &line);
    findings->Add(line);
    return;
  }
  line.Append("exists and can be read");
  text::LineEndScan scan;
  ErrorNumber read_refusal = ErrorNumber::kNone;
  bool is_empty_log = false;
  if (role == FileRole::kCallerLog) {
    std::int64_t length = 0;
    read_refusal = context.files.Length(file.handle, &length);
    if (read_refusal == ErrorNumber::kNone) DescribeLength(length, &line);
    is_empty_log = read_refusal == ErrorNumber::kNone && length == 0;
  } else {
    read_refusal = ScanFile(context.files, file.handle, &scan);
  }
  context.files.Close(file.handle);
  if (read_refusal != ErrorNumber::kNone) {
    line.Append(", but reading it fails with ");
    AppendError(read_refusal, &line);
  }
  // An empty log is a new board's, unless the records are in a file that
  // its name misses by a slip.
  const bool is_likely_misnamed =
      is_empty_log && AppendMeantFiles(host, context, &line);
  findings->Add(line, is_likely_misnamed);
  if (role != FileRole::kCallerLog) DescribeLineEnds(role, scan, findings);
}

// A file the run writes: the display file, or --json's.
void DescribeOutput(FileRole role, const platform::HostPath& host,
                    platform::WriteKind kind, const CheckContext& context,
                    ReportText* line) {
  std::string why;  // the run's failure tells it
  const ErrorNumber refusal = context.probes.MayWrite(host, kind, &why);
  const bool is_whole = kind == platform::WriteKind::kWhole;
  if (host.is_directory) {
    line->Append("is a directory: opening it fails with ");
  } else if (IsPipeOrDevice(host)) {
    line->Append("is a pipe or a device: not written by the check");
    if (role == FileRole::kDisplayFile) {
      line->Append("; a run refuses a pipe that nothing reads, with ");
      AppendError(ErrorNumber::kNoSuchDevice, line);
    }
    if (refusal == ErrorNumber::kNone) return;
    line->Append(", and opening it fails with ");
  } else if (!host.exists) {
    line->Append(refusal == ErrorNumber::kNone
                     ? "does not exist: a run creates it"
                     : "does not exist, and creating it fails with ");
  } else if (refusal == ErrorNumber::kNone) {
    line->Append(is_whole ? "exists and can be replaced"
                          : "exists and can be written");
  } else {
    line->Append(is_whole ? "exists, but replacing it fails with "
                          : "exists, but opening it for writing fails with ");
  }
  if (refusal != ErrorNumber::kNone) AppendError(refusal, line);
}

// A display file that holds something else than a display file: most
// likely a slip in the configuration that names another of the board's
// files, which a run would replace.
void DescribeWhatTheDisplayFileHolds(const platform::HostPath& host,
                                     const CheckContext& context,
                                     Findings* findings) {
  if (!host.exists || !host.is_disk_file) return;
  platform::OpenedFile file;
  if (context.files.OpenForReading(host, false, &file) != ErrorNumber::kNone) {
    return;  // the line before has said what opening it meets
  }
  char start[3] = {};
  std::size_t count = 0;
  const ErrorNumber refusal =
      context.files.ReadAt(file.handle, 0, start, sizeof start, &count);
  context.files.Close(file.handle);
  if (refusal != ErrorNumber::kNone || file.length == 0 ||
      std::string_view(start, count) == "{NS") {
    return;
  }
  ReportText line;
  line.Append("display file: holds ");
  char digits[24];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, file.length).ptr;
  line.Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  line.Append(file.length == 1 ? " byte" : " bytes");
  line.Append(
      " that are not a display file (it does not begin with {NS); a run "
      "would replace them");
  findings->Add(line, true);
}

// Another node's run holds the display file for about a millisecond while
// it writes it; one that holds it now is most likely that, and a run waits
// for it and goes on.  So it is no failure nor a likely mistake: the
// check's status stays as the rest makes it, and a sysop who sees the line
// again and again knows that something keeps the file, which a run then
// gives up on with error 70.
void DescribeHold(const platform::HostPath& host, const CheckContext& context,
                  Findings* findings) {
  if (!host.exists || !host.is_disk_file) return;
  bool is_held = false;
  if (context.probes.IsHeld(host, &is_held) != ErrorNumber::kNone || !is_held) {
    return;  // a refusal: the line before has said what opening it meets
  }
  ReportText line;
  line.Append(
      "display file: held by another run now: a run would wait up "
      "to ");
  line.AppendNumber(platform::kLongestWait.count());
  line.Append(" s for it");
  findings->Add(line);
}

}  // namespace

void DescribeFile(FileRole role, const text::FileName& name,
                  const CheckContext& context, Findings* findings) {
  if (name.name_refusal != ErrorNumber::kNone ||
      name.host.refusal != ErrorNumber::kNone) {
    return;
  }
  if (role != FileRole::kDisplayFile) {
    DescribeInput(role, name.host, context, findings);
    return;
  }
  ReportText line;
  BeginLine(role, &line);
  DescribeOutput(role, name.host, platform::WriteKind::kInPlace, context,
                 &line);
  findings->Add(line);
  DescribeHold(name.host, context, findings);
  DescribeWhatTheDisplayFileHolds(name.host, context, findings);
}

void DescribeJsonFile(const text::FileName& name, const CheckContext& context,
                      Findings* findings) {
  ReportText line;
  line.Append("JSON list (--json): \"");
  line.AppendEscaped(name.given);
  line.Append("\" ");
  DescribeOutput(FileRole::kJsonList, name.host, platform::WriteKind::kWhole,
                 context, &line);
  findings->Add(line);
}

}  // namespace check
