#pragma once
// The temporary file a save writes before it renames the finished picture
// into place (".<name>.part-<pid>-<n>.jpg" next to the target), and the
// cleaning of those that a process killed while saving left behind.

#include <string>

class CLySaveTemporary {
 public:
  // The temporary path for a save to `path`; unique within the process.
  static std::string pathFor(const std::string& path);
  // Removes from `folder` the temporaries of this user whose process no
  // longer runs; returns how many went.
  static int removeStale(const std::string& folder);
};
