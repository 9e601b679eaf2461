#pragma once
// The photos a command line hands to the application, as its launch request
// will carry them: the arguments that are not options ("--" ends the
// options), made absolute.

#include <string>
#include <vector>

std::vector<std::string> app_launch_paths(int argc, char** argv);
