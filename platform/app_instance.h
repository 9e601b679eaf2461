#pragma once
// One running Pictavo per user: the desktop stand-in for the device's
// launch routing, which hands a later launch to the running application
// instead of starting a second one.
//
// The first process claims the instance (a lock file held for its lifetime)
// and listens on a local socket in the user's runtime folder
// ($XDG_RUNTIME_DIR/pictavo, else a private /tmp/pictavo-<uid>). A later
// process finds the socket, hands over its photo paths (none: only raise the
// window) and exits. The lock, not the socket file, tells whether an
// instance lives: a socket left by a killed instance is replaced.

#include <functional>
#include <string>
#include <vector>

enum class AppInstanceRole {
  PRIMARY,    // this process is the instance: start the application
  HANDED_OFF  // a running instance took the request: exit 0
};

// Run before the toolkit starts, with the program's arguments. Hands the
// photo paths of the command line (made absolute) to a running instance, or
// claims the instance for this process. When the runtime folder is unusable
// the process runs on its own (PRIMARY, logged).
AppInstanceRole app_instance_claim_or_hand_off(int argc, char** argv);

// Once the main loop runs: listens for later launches (only in the process
// that claimed the instance). `deliver` gets each request's paths on the
// main loop; the platform raises the windows itself.
bool app_instance_listen(std::function<void(const std::vector<std::string>& paths)> deliver);

// Stops listening and gives the claim up (the socket and lock file go).
void app_instance_release(void);

// The folder that holds the socket and the lock ("" when none is usable).
std::string app_instance_runtime_dir(void);
