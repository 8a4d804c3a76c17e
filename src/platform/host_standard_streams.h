// Standard output and standard error of the process: descriptors 1 and 2.
#ifndef SRC_PLATFORM_HOST_STANDARD_STREAMS_H_
#define SRC_PLATFORM_HOST_STANDARD_STREAMS_H_

#include <string_view>

#include "platform/standard_streams.h"

namespace platform {

class HostStandardStreams final : public StandardStreams {
 public:
  bool is_error_a_terminal() const override;
  bool WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_STANDARD_STREAMS_H_
