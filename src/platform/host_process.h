// What the process sets for itself once, at the start of main.
#ifndef SRC_PLATFORM_HOST_PROCESS_H_
#define SRC_PLATFORM_HOST_PROCESS_H_

namespace platform {

/// Past a file-size limit (ulimit -f) the kernel sends SIGXFSZ, and to a
/// writer whose pipe lost its reader SIGPIPE; both end the process by
/// default without a word.  Ignored, the write comes back short or with
/// EFBIG or EPIPE, and the run reports it like any other failure.
void IgnoreSignalsOfFailedWrites();

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_PROCESS_H_
