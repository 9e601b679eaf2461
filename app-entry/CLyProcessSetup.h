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

  // SIGTERM and SIGINT held back in the calling thread, and in the threads
  // it starts from now on (call before starting any). A signal ignored at
  // this point (nohup, a background job) stays ignored.
  static void holdStopSignals();
  // SIGTERM and SIGINT become CLyStopRequest::request(signal), and the
  // calling thread takes them again. Call once the toolkit is up: it puts
  // handlers of its own in place while it starts.
  static void takeStopSignals();
  // Puts back the handling that was in place before holdStopSignals (for
  // a render run inside another program).
  static void releaseStopSignals();
};
