#pragma once
// pictavo --dump-state COLLAGE.jpg: prints the edit state a saved collage
// carries, as JSON (docs/collage-state.md). Exit status 0 printed; 1 no
// state, a damaged one, or a file that cannot be read (with the reason on
// stderr); 2 bad arguments.

// argv[1] is "--dump-state".
int runDumpStateCommand(int argc, char** argv);
