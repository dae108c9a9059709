// Counts the allocations a thread makes while it says so: the host's audio thread of a plugin's
// test, which must make none. Linking this replaces the program's operator new.
#pragma once

namespace qel::test {

// From now on, allocations on this thread are counted (or no longer).
void CountAllocationsHere(bool counting);
// The allocations counted on any thread so far; ResetAllocations sets the count back to 0.
int AllocationsCounted();
void ResetAllocations();

}  // namespace qel::test
