#pragma once
// What the process settles before the toolkit starts: a file size limit
// that makes writes fail instead of killing the program, a home folder the
// toolkit can keep its run folder in, and SIGTERM and SIGINT as stop
// requests for the render command.

#include <string>

class CLyProcessSetup {
 public:
  // Ignores SIGXFSZ: a write past the file size limit then fails (EFBIG),
  // is reported and cleaned up like any other write error.
  static void ignoreFileSizeSignal();

  // The toolkit keeps its run folder under $HOME and aborts without one.
  // When HOME does not name a folder this user may write to, HOME becomes a
  // private folder ($XDG_RUNTIME_DIR/pictavo, else /tmp/pictavo-<uid>,
  // mode 0700) and `notice` says so. False (with `notice` saying why) when
  // no such folder can be had either.
  static bool ensureUsableHome(std::string& notice);

  // SIGTERM and SIGINT become CLyStopRequest::request(signal), even where
  // the parent ignores them (a background job of a script ignores SIGINT):
  // a stopped render leaves nothing behind. The toolkit's main loop library
  // puts handlers of its own in place in ecore_init(): call this again
  // right after it.
  static void takeStopSignals();
  // Puts back the handling that was in place before the first
  // takeStopSignals (for a render run inside another program).
  static void releaseStopSignals();
};
