#include "check/file_findings.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "callerlog/caller_log.h"
#include "text/line_end_scan.h"

namespace check {
namespace {

constexpr std::int64_t kRecordSize = callerlog::kRecordSize;

// What the bytes of the header tell that a run stops at (line feeds that
// join lines are a likely mistake, which the table of them tells).
void DescribeLineEnds(FileRole role, const text::LineEndScan& scan,
                      Findings* findings) {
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
  // A missing log is a likely mistake, which the table of them tells.
  if (!host.exists && role == FileRole::kCallerLog) return;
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
  if (role == FileRole::kCallerLog) {
    std::int64_t length = 0;
    read_refusal = context.files.Length(file.handle, &length);
    if (read_refusal == ErrorNumber::kNone) DescribeLength(length, &line);
  } else {
    read_refusal = ScanFile(context.files, file.handle, &scan);
  }
  context.files.Close(file.handle);
  if (read_refusal != ErrorNumber::kNone) {
    line.Append(", but reading it fails with ");
    AppendError(read_refusal, &line);
  }
  findings->Add(line);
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
