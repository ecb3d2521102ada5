#pragma once

// Makes the calls that save a file fail, as a failing disk, a full network
// share or a pulled stick report them. The library stands in front of the C
// library's open, write, fdatasync, fsync, close and rename: linked into a
// test, it is set up through the functions below; preloaded into a program
// (LD_PRELOAD), through the environment when it loads:
//
//   TESSALOOM_FAILING_FOLDER  the folder whose files' calls fail (absolute)
//   TESSALOOM_FAILING_CALL    open, write, sync, close, rename or foldersync
//   TESSALOOM_FAILING_ERRNO   the error number (default EIO)
//   TESSALOOM_FAILING_COUNT   how many calls fail (default 0: every one)
//   TESSALOOM_HELD_SYNC_MARK  a file created when a file of the folder is
//                             synced; the sync waits until MARK.release exists
//
// Only calls on files directly in the folder are touched: "open" fails the
// creation of a file, "rename" a rename into the folder, "foldersync" the sync
// of the folder itself; "sync" fails the file syncs.

#ifdef __cplusplus
extern "C" {
#endif

void failing_calls_set(const char* folder, const char* call, int error, int count);
void failing_calls_hold_syncs(const char* folder, const char* mark);
void failing_calls_clear(void);
// How many calls have failed since the last set.
int failing_calls_failed(void);

#ifdef __cplusplus
}
#endif
