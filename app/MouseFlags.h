#pragma once
// The button and key state of a mouse message as the graph's mouse
// operations read it: only one button with at most one of Ctrl and Shift is
// recognised; anything else (two buttons, the middle button, Ctrl and Shift
// together, no button) reads as no button and no key.
enum MouseFlagBits : unsigned {
  kMouseLeft = 1,
  kMouseRight = 2,
  kMouseShift = 4,
  kMouseCtrl = 8,
  kMouseMiddle = 16,
};

struct MouseFlags {
  bool Left = false;
  bool Right = false;
  bool Ctrl = false;
  bool Shift = false;
};

inline MouseFlags DecodeMouseFlags(unsigned flags) {
  switch (flags) {
    case kMouseLeft: return {true, false, false, false};
    case kMouseRight: return {false, true, false, false};
    case kMouseLeft | kMouseShift: return {true, false, false, true};
    case kMouseRight | kMouseShift: return {false, true, false, true};
    case kMouseLeft | kMouseCtrl: return {true, false, true, false};
    case kMouseRight | kMouseCtrl: return {false, true, true, false};
    default: return {};
  }
}
