#include "run/emergency_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace run {
namespace {

// Far more than an exception object and its header take.
constexpr std::size_t kReserveSize = 16 * 1024;

void* reserve = nullptr;

// Called by every form of operator new when malloc finds no memory.  The
// allocation is not tried again with the reserve: the reserve is there for
// the exception, so that the failure can be reported.
[[noreturn]] void GiveBackTheReserve() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

bool KeepMemoryReserve() {
  if (reserve == nullptr) reserve = std::malloc(kReserveSize);
  if (reserve == nullptr) return false;
  std::set_new_handler(GiveBackTheReserve);
  return true;
}

}  // namespace run
