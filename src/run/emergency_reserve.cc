#include "run/emergency_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace run {
namespace {

// Far more than an exception object and its header take.
constexpr std::size_t kReserveSize = 16 * 1024;

void* reserve = nullptr;

}  // namespace

bool KeepMemoryReserve() {
  if (reserve == nullptr) reserve = std::malloc(kReserveSize);
  return reserve != nullptr;
}

}  // namespace run

// The replaceable allocation functions.  Only the plain forms: the array,
// nothrow and sized forms of the runtime call these.
void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  // Not retried with the reserve: it is there for the exception, so that
  // the failure can be reported.
  std::free(run::reserve);
  run::reserve = nullptr;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
