// Running out of memory ends the run through the failure path like any
// other failure ("Error 7 at position: 199").  But throwing std::bad_alloc
// takes memory itself, for the exception, and the C++ runtime's own reserve
// for that is taken at start-up, where a tight limit may already leave it
// empty.  So the program keeps a reserve of its own, and a new-handler gives
// it back when an allocation finds no memory, just before bad_alloc is
// thrown.
#ifndef SRC_RUN_EMERGENCY_RESERVE_H_
#define SRC_RUN_EMERGENCY_RESERVE_H_

namespace run {

/// Takes the reserve and installs the new-handler that gives it back.  False
/// when not even that much memory is left: then nothing can be thrown, and
/// the caller reports at once.
bool KeepMemoryReserve();

}  // namespace run

#endif  // SRC_RUN_EMERGENCY_RESERVE_H_
