#include "check/dry_run_file_system.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/file_probes.h"

namespace check {
namespace {

using platform::Refusal;

// No device of the host has this number, so that a file made in memory is
// never taken for one of the host's.
constexpr std::uint64_t kMemoryDevice =
    std::numeric_limits<std::uint64_t>::max();

// A file in memory: a pipe or a device that reads as empty, or a caller log
// that the run would create.
class EmptyInput final : public platform::InputFile {
 public:
  EmptyInput(platform::FileKind kind, platform::FileIdentity identity,
             bool was_created) {
    facts_.kind = kind;
    facts_.identity = identity;
    facts_.was_created = was_created;
  }
  ErrorNumber ReadAt(std::int64_t, char*, std::size_t,
                     std::size_t* bytes_read) override {
    *bytes_read = 0;
    return ErrorNumber::kNone;
  }
  ErrorNumber LengthAfter(std::chrono::milliseconds,
                          std::int64_t* length) override {
    *length = 0;
    return ErrorNumber::kNone;
  }
  ErrorNumber Close() override { return ErrorNumber::kNone; }
};

// A file to be replaced, as the host's probe found it: nothing happens to
// it, and what would be written stays here.
class DryReplaced final : public platform::ReplacedFile {
 public:
  DryReplaced(platform::ReplaceFinding finding, DryRunFileSystem& dry)
      : dry_(dry) {
    finding_ = std::move(finding);
  }
  Refusal Create() override {
    if (plan().action != platform::ReplacePlan::Action::kMake) return {};
    finding_.found.exists = true;
    finding_.found.is_disk_file = true;
    finding_.found.identity = dry_.NewIdentity();
    return {};
  }
  Refusal Hold(bool* has_changed) override {
    *has_changed = false;
    return {};
  }
  Refusal Prepare(std::string_view bytes, std::size_t* bytes_written) override {
    *bytes_written = bytes.size();
    if (plan().action == platform::ReplacePlan::Action::kRefuse) {
      return {ErrorNumber::kAccessRefused,
              std::string(platform::WhyWords(plan().why))};
    }
    return {};
  }
  Refusal Commit(std::size_t* bytes_written) override {
    *bytes_written = 0;
    return {};
  }
  ErrorNumber Close() override { return ErrorNumber::kNone; }

 private:
  DryRunFileSystem& dry_;
};

class DryOpener final : public platform::Opener {
 public:
  DryOpener(std::unique_ptr<platform::Opener> host, DryRunFileSystem& dry)
      : host_(std::move(host)), dry_(dry) {}

  std::string_view identity() const override { return host_->identity(); }

  Refusal OpenInput(const platform::HostPath& name, bool create_if_missing,
                    std::unique_ptr<platform::InputFile>* file) override {
    if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
    if (dry_.PassesOver(name)) {
      *file = std::make_unique<EmptyInput>(platform::FileKind::kDevice,
                                           name.identity, false);
      return {};
    }
    if (!name.exists && create_if_missing) {
      if (Refusal refusal = host_->probes().MayCreate(name);
          refusal.is_refused()) {
        return refusal;
      }
      *file = std::make_unique<EmptyInput>(platform::FileKind::kDisk,
                                           dry_.NewIdentity(), true);
      return {};
    }
    return host_->OpenInput(name, false, file);
  }

  Refusal OpenReplaced(const platform::HostPath& name,
                       platform::ReplacedUse use,
                       const platform::ContentTest& test,
                       std::unique_ptr<platform::ReplacedFile>* file) override {
    platform::ReplaceFinding finding;
    if (dry_.PassesOver(name)) {
      finding.found = name;
      finding.plan.action = platform::ReplacePlan::Action::kDevice;
    } else if (Refusal refusal =
                   host_->probes().PlanReplacement(name, use, test, &finding);
               refusal.is_refused()) {
      return refusal;
    }
    *file = std::make_unique<DryReplaced>(std::move(finding), dry_);
    return {};
  }

  platform::FileProbes& probes() override { return host_->probes(); }

 private:
  std::unique_ptr<platform::Opener> host_;
  DryRunFileSystem& dry_;
};

}  // namespace

Refusal DryRunFileSystem::ActFor(std::string_view normalized,
                                 platform::HostPath* config,
                                 std::unique_ptr<platform::Opener>* opener) {
  std::unique_ptr<platform::Opener> host;
  if (Refusal refusal = host_.ActFor(normalized, config, &host);
      refusal.is_refused()) {
    return refusal;
  }
  *opener = std::make_unique<DryOpener>(std::move(host), *this);
  return {};
}

bool DryRunFileSystem::PassesOver(const platform::HostPath& name) {
  if (!name.exists || name.is_disk_file || name.is_directory) return false;
  // The search keeps each path once, in the order met; the answer is true for a path noted before
  // as well.
  if (std::find(passed_over_.begin(), passed_over_.end(), name.path) ==
      passed_over_.end()) {
    passed_over_.push_back(name.path);
  }
  return true;
}

platform::FileIdentity DryRunFileSystem::NewIdentity() {
  return {kMemoryDevice, next_inode_++};
}

}  // namespace check
