#pragma once
// Application paths. The resource directory is $PICTAVO_RES_DIR, else found
// beside the program: the installed <prefix>/share/pictavo for
// <prefix>/bin/pictavo, or the res/ folder staged in the build tree.

#ifdef __cplusplus
extern "C" {
#endif

// Returns a heap copy ending in '/', which the caller frees; NULL if none exists.
char* app_get_resource_path(void);
// The application's own data folder ($XDG_DATA_HOME/pictavo/), created on demand.
char* app_get_data_path(void);

#ifdef __cplusplus
}
#endif
