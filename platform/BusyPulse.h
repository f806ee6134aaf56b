#pragma once
// A sign of life from long work on the GUI thread: long reads call
// BusyPulse now and then, and the program installs what keeps its windows
// drawn meanwhile. Without a handler (tools, tests) the call costs a counter.

namespace mirvex {

using BusyPulseHandler = void (*)();

// The handler called by BusyPulse; null removes it.
void SetBusyPulseHandler(BusyPulseHandler handler);
// Calls the handler when one is set and at least 100 ms have passed since
// its last call, on the thread that installed it. The clock is read once
// the weights of the calls add up to 4096: a line weighs 1, a large block
// of work as much as kBusyPulseBlock.
constexpr unsigned kBusyPulseBlock = 4096;
void BusyPulse(unsigned weight = 1);

}  // namespace mirvex
