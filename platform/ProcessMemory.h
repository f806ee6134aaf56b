#pragma once
// Peak resident memory of this process (Linux /proc), for the load timings
// of the probe tool and the benchmarks, and the memory the system has left.

namespace mirvex {

// Peak resident memory in MiB since the start or the last ResetPeakMemory; 0
// when it can't be read.
double PeakMemoryMiB();
// PeakMemoryMiB as read at most a millisecond ago by this call or that one:
// for callers that ask very often, where reading it costs tens of
// microseconds.
double RecentPeakMemoryMiB();
void ResetPeakMemory();
// Resident memory now, in MiB; 0 when it can't be read.
double CurrentMemoryMiB();
// Memory the system can still give without swapping, in bytes; 0 when it
// can't be read.
unsigned long long AvailableMemoryBytes();
// Gives the memory freed so far back to the system: the C library's free
// pages (malloc_trim), or under the address sanitizer its allocator's
// quarantine and free blocks.
void ReturnFreeMemory();

}  // namespace mirvex
