#pragma once
// Bytes that the program's replaced operator new has handed out since it
// started: the work of a load, counted without a clock.
#include <cstddef>

size_t AllocatedBytes();
