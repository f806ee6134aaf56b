#pragma once
// What a command asks of its window around its action, and what the action
// returns: whether it succeeded and the further after-steps it needs.

enum CommandStep : unsigned {
  kCommandRemoveTabs = 1,          // before: the settings tabs close (a new operation on the graph)
  kCommandCancelSelection = 2,     // before: a point selection in progress ends
  kCommandRefreshTree = 4,         // after: the data tree and the window title
  kCommandRebuild = 8,             // after: every list of the graph
  kCommandRefreshPanes = 16,       // after: the list of selected points
  kCommandStopAnimation = 32,      // before: a playing animation or image sequence stops
  kCommandRebuildWithImages = 64,  // after: what the changed-setting set names, with the images
  kCommandRedraw = 128,            // after: the graph is painted again
  kCommandAsksUser = 256,          // the action shows dialogs: no busy cursor, the picture stands meanwhile
  kCommandTakesLong = 512,         // the action may take long (a save, a printed page): the windows are
                                   // drawn first (a closed dialog or menu gone), the picture stands meanwhile
  kCommandFreesMemory = 1024,      // after: data sets were read or replaced; the memory they left goes back
                                   // to the system
  // The steps of a command that reads data into the graph.
  kCommandLoad = kCommandStopAnimation | kCommandCancelSelection | kCommandRefreshTree | kCommandRebuild |
                 kCommandFreesMemory,
};

struct CommandResult {
  CommandResult(bool ok = true, unsigned steps = 0) : Ok(ok), Steps(steps) {}
  bool Ok;
  unsigned Steps;  // after-steps beyond the command's own; a before-step here runs after the action
};
