// The run's rights on the host, decided once (HostFileSystem::ActFor): the
// one way a run opens anything (platform::Opener), and what a check asks
// with the same rights (platform::FileProbes).  Every open goes through the
// gate (platform/host/host_gate.h).
#ifndef SRC_PLATFORM_HOST_HOST_OPENER_H_
#define SRC_PLATFORM_HOST_HOST_OPENER_H_

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_probes.h"
#include "platform/file_system.h"
#include "platform/host/host_gate.h"

namespace platform {

class HostOpener final : public Opener, public FileProbes {
 public:
  /// `identity`: whose identity the run took, and why; empty for its own.
  HostOpener(Acting acting, std::string identity,
             std::chrono::milliseconds wait)
      : acting_(std::move(acting)),
        identity_(std::move(identity)),
        wait_(wait) {}

  std::string_view identity() const override { return identity_; }
  Refusal OpenInput(const HostPath& name, bool create_if_missing,
                    std::unique_ptr<InputFile>* file) override;
  Refusal OpenReplaced(const HostPath& name, ReplacedUse use,
                       const ContentTest& test,
                       std::unique_ptr<ReplacedFile>* file) override;
  FileProbes& probes() override { return *this; }

  HostPath ResolveAsWritten(std::string_view path) override;
  Refusal MayCreate(const HostPath& name) override;
  Refusal PlanReplacement(const HostPath& name, ReplacedUse use,
                          const ContentTest& test,
                          ReplaceFinding* finding) override;
  ErrorNumber IsHeld(const HostPath& name, bool* is_held) override;
  ErrorNumber ListNames(std::string_view directory,
                        std::vector<std::string>* names) override;

 private:
  Acting acting_;
  std::string identity_;
  std::chrono::milliseconds wait_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_OPENER_H_
