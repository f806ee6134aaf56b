#pragma once
// The envelope every graph command runs in: the view's timer stops before
// the action and starts again after it, the action runs under a busy cursor
// with the view's context current, its messages come in one warning box,
// and the steps the command asks for follow whatever the result (tabs
// closed, point selection ended, lists rebuilt, data tree, title and panes
// refreshed).
#include <functional>
#include <string>
#include <vector>

class CGraphDrawCore;
class CMirvexPlusDrawView;

enum CommandStep : unsigned {
  kCommandRemoveTabs = 1,       // before: the settings tabs close (a new operation on the graph)
  kCommandCancelSelection = 2,  // before: a point selection in progress ends
  kCommandRefreshTree = 4,      // after: the data tree and the window title
  kCommandRebuild = 8,          // after: every list of the graph
  kCommandRefreshPanes = 16,    // after: the list of selected points
};

class CommandEnvelope {
 public:
  // Appends what the user is to read to `messages`; false when it failed.
  using Action = std::function<bool(CGraphDrawCore& core, std::vector<std::string>& messages)>;
  // False when the view has no graph (nothing runs) or the action failed.
  static bool Run(CMirvexPlusDrawView& view, unsigned steps, const Action& action);
};
