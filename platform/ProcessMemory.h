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
// Address space the process may still map under its limit (RLIMIT_AS), in
// bytes; ULLONG_MAX without a limit or when the mapped size can't be read.
unsigned long long AddressSpaceLeftBytes();
// Under a cap of the address space (RLIMIT_AS), makes every thread's heap
// share one arena (once per process; without a cap nothing changes): an
// arena of its own reserves 64 MiB for each thread that allocates, which
// would spend a cap on threads rather than data.
void ShareHeapUnderAddressLimit();
// What the OpenGL driver takes for a picture beyond its context and the
// lists handed to it (shader code, its heap's growth): about 70 MiB for a
// small drawing, measured under a cap of the address space. Where a cap
// leaves less, no picture is tried: the driver does not survive an
// allocation that fails.
constexpr unsigned long long kDriverReserveBytes = 96ull << 20;
// What a later frame, or a list handed to the driver, must leave of it.
constexpr unsigned long long kDriverFrameReserveBytes = 16ull << 20;

// Gives the memory freed so far back to the system: the C library's free
// pages (malloc_trim), or under the address sanitizer its allocator's
// quarantine and free blocks.
void ReturnFreeMemory();

}  // namespace mirvex
