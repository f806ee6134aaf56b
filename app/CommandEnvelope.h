#pragma once
// The envelope every graph command runs in: the view's timer stops before
// the action and starts again after it, the action runs under a busy cursor
// with the view's context current, and the steps the command asks for
// follow whatever the result (tabs closed, point selection ended, lists
// rebuilt, data tree, title and panes refreshed). Whatever the action and
// those steps have to say comes in one warning box at the end; a failure
// that said nothing shows the command's own failure text.
//
// Envelopes nest: a command run inside another (a rebuild inside an open)
// adds its messages to the outer one's box, and only the outermost touches
// the timer and shows the box. While an action runs, paints of the view show
// the picture it had, and the window is kept drawn during long reads.
#include <functional>
#include <string>
#include <vector>

class CGraphDrawCore;
class CMirvexPlusDrawView;
class wxCloseEvent;

enum CommandStep : unsigned {
  kCommandRemoveTabs = 1,       // before: the settings tabs close (a new operation on the graph)
  kCommandCancelSelection = 2,  // before: a point selection in progress ends
  kCommandRefreshTree = 4,      // after: the data tree and the window title
  kCommandRebuild = 8,          // after: every list of the graph
  kCommandRefreshPanes = 16,    // after: the list of selected points
  kCommandStopAnimation = 32,   // before: a playing animation or image sequence stops
  // The steps of a command that reads data into the graph.
  kCommandLoad = kCommandStopAnimation | kCommandCancelSelection | kCommandRefreshTree | kCommandRebuild,
};

class CommandEnvelope {
 public:
  // Appends what the user is to read to `messages`; false when it failed.
  using Action = std::function<bool(CGraphDrawCore& core, std::vector<std::string>& messages)>;
  // False when the view has no graph (nothing runs) or the action failed.
  static bool Run(CMirvexPlusDrawView& view, unsigned steps, const Action& action,
                  const std::string& failureText = std::string());
  // True while an action of some envelope runs, and its view.
  static bool Running();
  static const CMirvexPlusDrawView* RunningView();
  // While an action runs, messages to show join its box (true); else false.
  static bool AddMessages(const std::vector<std::string>& messages);
  // A close request that arrives while an action runs (the window manager's
  // close during a long read's repaints) would destroy the graph under it:
  // it is vetoed and made again once the outermost command has ended. True
  // when it was put off; false lets the close go on.
  static bool DeferClose(wxCloseEvent& event);
};
