#pragma once
// A process-wide request to stop, set from a signal handler (SIGTERM,
// SIGINT) and read by every long loop: the decoders between rows, the JPEG
// writer, the render command between its steps. Setting and reading it are
// async-signal-safe.
//
// A save looks at it once more just before it renames its finished file
// into place: a stop before that point leaves nothing behind, one after it
// lets the save end, so a picture is either wholly saved or not at all.

class CLyStopRequest {
 public:
  // Asks everything to stop; `signal` is the cause (0 when not a signal).
  // Safe inside a signal handler.
  static void request(int signal);
  static bool isRequested();
  // The signal of the request, 0 when none (or not from a signal).
  static int signal();
  // Forgets the request (tests, and a process that goes on after one).
  static void clear();
};
