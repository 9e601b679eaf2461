#pragma once
// `pictavo --help` and `pictavo --version`: what the program takes, printed
// to standard output (the man page is generated from it).

// True when argv[1] asks for the help or the version.
bool isHelpRequest(int argc, char** argv);
// Prints the help or the version; returns the exit status.
int runHelpCommand(int argc, char** argv);
