#pragma once
// The envelope every graph command runs in: the view's timer stops before
// the action and starts again after it, the action runs under a busy cursor
// with the view's context current (a command that asks the user in dialogs
// runs without that cursor), and the steps the command and its action ask
// for follow whatever the result (tabs closed, point selection ended, lists
// rebuilt, data tree, title and panes refreshed, the graph repainted).
// Whatever the action and those steps have to say comes in one warning box
// at the end; a failure that said nothing shows the command's own failure
// text.
//
// Envelopes nest: a command run inside another (a rebuild inside an open)
// adds its messages to the outer one's box, and only the outermost touches
// the timer and shows the box. While an action runs, paints of the view show
// the picture it had, the window is kept drawn during long reads, and its
// size changes wait for the command's end. Whatever the action does
// (throwing included), no command is left running after it.
//
// While any modal box of the program is open no view's timer runs: a tick
// or a restart meanwhile (a link request served in the box's loop) leaves
// the timer stopped until the last box has closed.
#include <functional>
#include <string>
#include <vector>

#include <wx/modalhook.h>

#include "CommandStep.h"

class CGraphDrawCore;
class CMirvexPlusDrawView;
class wxCloseEvent;

class CommandEnvelope {
 public:
  // Appends what the user is to read to `messages`; returns whether it
  // succeeded and the steps it needs beyond `steps` (a bare bool asks none).
  using Action = std::function<CommandResult(CGraphDrawCore& core, std::vector<std::string>& messages)>;
  // False when the view has no graph (nothing runs) or the action failed.
  // The outermost envelope's messages go to `sink` instead of a box when
  // one is given (an unattended run).
  static bool Run(CMirvexPlusDrawView& view, unsigned steps, const Action& action,
                  const std::string& failureText = std::string(), std::vector<std::string>* sink = nullptr);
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
  // A size event of the view an action runs on would change the camera the
  // action uses: true when it was put off (it comes again after the
  // outermost command); false lets it go on.
  static bool DeferSize(CMirvexPlusDrawView& view);

  // Whether a modal box of the program is open. While one is, the view's
  // timer is noted to start again once the last has closed (true); false
  // when none is open.
  static bool BoxOpen();
  static bool TimerWaitsForBoxes(CMirvexPlusDrawView& view);

 private:
  class OutermostScope;
};

// Knows the program's open modal boxes for CommandEnvelope::BoxOpen; the
// application holds one for its life.
class ModalBoxWatch : public wxModalDialogHook {
 public:
  ModalBoxWatch() { Register(); }
  ~ModalBoxWatch() override;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;
};
