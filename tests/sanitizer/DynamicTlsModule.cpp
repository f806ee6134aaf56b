// A module with a thread-local block of its own: opened at run time, it gets
// the block from the loader's heap allocation on a thread's first use.
extern "C" __attribute__((visibility("default"))) char* TouchThreadBlock() {
  static thread_local char block[40];
  block[0] = 1;
  return block;
}
