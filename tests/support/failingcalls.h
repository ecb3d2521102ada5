#pragma once

// Makes the calls that save a file fail, as a failing disk, a full network
// share or a pulled stick report them. The library stands in front of the C
// library's open, write, fdatasync, fsync, close, rename and linkat: linked
// into a test, it is set up through the functions below; preloaded into a
// program (LD_PRELOAD), through the environment when it loads:
//
//   TESSALOOM_FAILING_FOLDER  the folder whose files' calls fail (absolute)
//   TESSALOOM_FAILING_CALL    open, write, sync, close, rename, foldersync,
//                             link or tmpfile
//   TESSALOOM_FAILING_ERRNO   the error number (default EIO; EOPNOTSUPP for
//                             tmpfile)
//   TESSALOOM_FAILING_COUNT   how many calls fail (default 0: every one)
//   TESSALOOM_HELD_SYNC_MARK  a file created when a file of the folder is
//                             synced; the sync waits until MARK.release exists
//   TESSALOOM_UNNAMED_FILES   "refused": the folder holds no unnamed files, as
//                             a network share or a FAT stick; on top of the
//                             failing call
//
// Only calls on files directly in the folder are touched: "open" fails the
// creation of a file, named or unnamed (O_TMPFILE on the folder itself);
// "tmpfile" the unnamed ones alone; "link" the naming of a file in the folder
// (linkat); "rename" a rename into the folder; "foldersync" the sync of the
// folder itself; "sync" fails the file syncs. A refused unnamed file fails
// with EOPNOTSUPP and is not counted as a failed call.

#ifdef __cplusplus
extern "C" {
#endif

void failing_calls_set(const char* folder, const char* call, int error, int count);
void failing_calls_hold_syncs(const char* folder, const char* mark);
// Unnamed files of the folder are refused until the next clear, whatever call fails.
void failing_calls_refuse_unnamed(const char* folder);
void failing_calls_clear(void);
// How many calls have failed since the last set.
int failing_calls_failed(void);
// Whether the folder's file system holds unnamed files (O_TMPFILE) at all, refusals aside.
int failing_calls_unnamed_files_held(const char* folder);

#ifdef __cplusplus
}
#endif
