/*
 * Wraps the C library's file calls and makes a chosen one fail for files directly in one folder,
 * or for the folder's own sync. A wrapper finds the next definition through dlsym, checks whether
 * the call concerns the folder, and lets takeFailure use up one of the failures left; otherwise
 * the call is passed on. The settings come from the failing_calls functions or, at load time, from
 * the environment, and share a single folder, so the last one set holds for all of them. File
 * syncs can also be held until a release file appears.
 */
#define _GNU_SOURCE
#include "failingcalls.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// callOfName uses these values as indices into its names, so the two orders must agree.
enum Call { NoCall, Open, Write, Sync, Close, Rename, FolderSync, Link, Tmpfile };

// Resolved by realpath; empty means that no path matches, so nothing fails or waits.
static char folder[PATH_MAX];
static char heldMark[PATH_MAX];
static enum Call failingCall = NoCall;
static int failingError = EIO;
static int remaining; // calls left to fail; below 0: every one
static int failed;
static int unnamedRefused; // O_TMPFILE opens in the folder fail with EOPNOTSUPP, whatever call fails

static void* real(const char* name) {
    // RTLD_NEXT finds the definition behind this one; a plain call by name would come back here.
    void* function = dlsym(RTLD_NEXT, name);
    if (!function)
        abort();
    return function;
}

static enum Call callOfName(const char* name) {
    static const char* const names[] = {"",       "open",       "write", "sync",   "close",
                                        "rename", "foldersync", "link",  "tmpfile"};
    for (int call = Open; call <= Tmpfile; ++call)
        if (name && strcmp(name, names[call]) == 0)
            return (enum Call)call;
    return NoCall;
}

static void setFolder(const char* path) {
    folder[0] = '\0';
    // The folder must exist already. After a failure realpath leaves the buffer undefined, so it
    // is emptied again.
    if (path && !realpath(path, folder))
        folder[0] = '\0';
}

void failing_calls_set(const char* path, const char* call, int error, int count) {
    setFolder(path);
    failingCall = callOfName(call);
    // failingError stays above 0, which lets openFailure use 0 for no failure. A count of 0 or
    // less becomes -1, no limit; a count of 2 fails two matching calls and lets the third through.
    failingError = error > 0 ? error : failingCall == Tmpfile ? EOPNOTSUPP : EIO;
    __atomic_store_n(&remaining, count > 0 ? count : -1, __ATOMIC_SEQ_CST);
    __atomic_store_n(&failed, 0, __ATOMIC_SEQ_CST);
}

void failing_calls_hold_syncs(const char* path, const char* mark) {
    setFolder(path);
    snprintf(heldMark, sizeof heldMark, "%s", mark ? mark : "");
}

void failing_calls_refuse_unnamed(const char* path) {
    setFolder(path);
    unnamedRefused = 1;
}

// The count of failures stays, so it can still be read afterwards.
void failing_calls_clear(void) {
    failingCall = NoCall;
    unnamedRefused = 0;
    heldMark[0] = '\0';
    folder[0] = '\0';
}

int failing_calls_failed(void) { return __atomic_load_n(&failed, __ATOMIC_SEQ_CST); }

// Tries the file system itself: calling the next open keeps the failures set here out of the
// answer. The file never gets a name and is gone once closed.
int failing_calls_unnamed_files_held(const char* path) {
    static int (*openNext)(const char*, int, ...);
    static int (*closeNext)(int);
    if (!openNext)
        openNext = real("open");
    if (!closeNext)
        closeNext = real("close");
    const int descriptor = openNext(path, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return 0;
    closeNext(descriptor);
    return 1;
}

// Runs when the library is loaded, so a program started with these variables needs no call of its
// own. Missing numbers become 0, which failing_calls_set turns into its defaults.
__attribute__((constructor)) static void setFromEnvironment(void) {
    const char* path = getenv("TESSALOOM_FAILING_FOLDER");
    if (!path)
        return;
    const char* error = getenv("TESSALOOM_FAILING_ERRNO");
    const char* count = getenv("TESSALOOM_FAILING_COUNT");
    failing_calls_set(path, getenv("TESSALOOM_FAILING_CALL"), error ? atoi(error) : 0, count ? atoi(count) : 0);
    if (getenv("TESSALOOM_HELD_SYNC_MARK"))
        failing_calls_hold_syncs(path, getenv("TESSALOOM_HELD_SYNC_MARK"));
    const char* unnamed = getenv("TESSALOOM_UNNAMED_FILES");
    if (unnamed && strcmp(unnamed, "refused") == 0)
        failing_calls_refuse_unnamed(path);
}


// Whether the path names the folder (itself) or a file directly in it.
static int inFolder(const char* path, int itself) {
    // Relative paths never match. The leading slash also ensures that strrchr finds one below.
    if (!folder[0] || !path || path[0] != '/')
        return 0;
    char directory[PATH_MAX];
    snprintf(directory, sizeof directory, "%s", path);
    if (!itself) {
        char* slash = strrchr(directory, '/');
        // For a file in the root the slash itself is kept: /a gives /, while /x/y/a gives /x/y.
        // Resolving only the parent lets names match that do not exist yet.
        slash[slash == directory ? 1 : 0] = '\0';
    }
    char resolved[PATH_MAX];
    return realpath(directory, resolved) && strcmp(resolved, folder) == 0;
}

// Whether a descriptor is a file in the folder (0), the folder itself (1), or neither (-1).
static int descriptorPlace(int descriptor) {
    if (!folder[0])
        return -1;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)))
        return -1;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    // readlink adds no null, hence the byte kept free. An unnamed or deleted file still shows
    // under its folder here.
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return -1;
    path[length] = '\0';
    if (S_ISDIR(status.st_mode))
        return inFolder(path, 1) ? 1 : -1;
    return inFolder(path, 0) ? 0 : -1;
}

// Counts the failure of a matching call; false once the count is used up.
static int takeFailure(enum Call call) {
    if (call != failingCall)
        return 0;
    // When another thread changes remaining first, the exchange fails and reloads left, so two
    // threads cannot both take the last failure. A negative left ends the loop without an exchange
    // and is never used up.
    int left = __atomic_load_n(&remaining, __ATOMIC_SEQ_CST);
    do {
        if (left == 0)
            return 0;
    } while (left > 0 &&
             !__atomic_compare_exchange_n(&remaining, &left, left - 1, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    __atomic_add_fetch(&failed, 1, __ATOMIC_SEQ_CST);
    return 1;
}

static int failCall(void) {
    errno = failingError;
    return -1;
}

// An unnamed file is opened on its folder, a named one on its own path.
static int isUnnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// The error an open fails with, or 0.
static int openFailure(const char* path, int flags) {
    const int unnamed = isUnnamed(flags);
    // An open can fail only when it may create a file; without O_CREAT or O_TMPFILE it passes.
    if ((!(flags & O_CREAT) && !unnamed) || !inFolder(path, unnamed))
        return 0;
    if (unnamed && unnamedRefused)
        return EOPNOTSUPP;
    // Open covers named and unnamed files alike, Tmpfile the unnamed ones alone.
    return takeFailure(unnamed && failingCall == Tmpfile ? Tmpfile : Open) ? failingError : 0;
}

static int openMode(int flags, va_list arguments) {
    // The caller passes a mode with these flags alone; reading an argument that is not there is
    // undefined.
    return (flags & O_CREAT) || isUnnamed(flags) ? va_arg(arguments, int) : 0;
}

typedef int (*OpenCall)(const char*, int, ...);

static int openThrough(OpenCall* next, const char* name, const char* path, int flags, int mode) {
    if (!*next)
        *next = (OpenCall)real(name);
    const int error = openFailure(path, flags);
    if (error == 0)
        return (*next)(path, flags, mode);
    errno = error;
    return -1;
}

int open(const char* path, int flags, ...) {
    static OpenCall next;
    va_list arguments;
    va_start(arguments, flags);
    const int mode = openMode(flags, arguments);
    va_end(arguments);
    return openThrough(&next, "open", path, flags, mode);
}

// Programs built for 64-bit file offsets may call this name, and would pass by a wrapper of open
// alone.
int open64(const char* path, int flags, ...) {
    static OpenCall next;
    va_list arguments;
    va_start(arguments, flags);
    const int mode = openMode(flags, arguments);
    va_end(arguments);
    return openThrough(&next, "open64", path, flags, mode);
}

ssize_t write(int descriptor, const void* buffer, size_t size) {
    static ssize_t (*next)(int, const void*, size_t);
    if (!next)
        next = real("write");
    // takeFailure comes last, since it spends a failure that must go to a call on a file in the
    // folder.
    if (failingCall == Write && descriptorPlace(descriptor) == 0 && takeFailure(Write))
        return failCall();
    return next(descriptor, buffer, size);
}

static int fileExists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

// Creates the mark, then waits (up to a minute) for the test to release the sync.
static void holdSync(int descriptor) {
    if (!heldMark[0] || descriptorPlace(descriptor) != 0)
        return;
    // The next open is used so that making the mark cannot itself be made to fail.
    static int (*openNext)(const char*, int, ...);
    static int (*closeNext)(int);
    if (!openNext)
        openNext = real("open");
    if (!closeNext)
        closeNext = real("close");
    const int mark = openNext(heldMark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark >= 0)
        closeNext(mark);
    char release[PATH_MAX + 16];
    snprintf(release, sizeof release, "%s.release", heldMark);
    // 12000 pauses of 5 ms make 60 s; then the sync goes on without a release.
    const struct timespec pause = {0, 5 * 1000 * 1000};
    for (int waited = 0; waited < 12000 && !fileExists(release); ++waited)
        nanosleep(&pause, NULL);
}

static int failsSync(int descriptor) {
    if (failingCall != Sync && failingCall != FolderSync)
        return 0;
    const int place = descriptorPlace(descriptor);
    return (place == 0 && takeFailure(Sync)) || (place == 1 && takeFailure(FolderSync));
}

typedef int (*SyncCall)(int);

static int syncThrough(SyncCall* next, const char* name, int descriptor) {
    if (!*next)
        *next = (SyncCall)real(name);
    // Held first, so a failure set while the sync waits still applies to it.
    holdSync(descriptor);
    return failsSync(descriptor) ? failCall() : (*next)(descriptor);
}

int fdatasync(int descriptor) {
    static SyncCall next;
    return syncThrough(&next, "fdatasync", descriptor);
}

int fsync(int descriptor) {
    static SyncCall next;
    return syncThrough(&next, "fsync", descriptor);
}

// As on Linux, the descriptor is closed even when the close reports an error.
int close(int descriptor) {
    static int (*next)(int);
    if (!next)
        next = real("close");
    // Decided before the real close, after which the descriptor no longer leads to a path.
    const int fails = failingCall == Close && descriptorPlace(descriptor) == 0 && takeFailure(Close);
    const int result = next(descriptor);
    return fails ? failCall() : result;
}

int rename(const char* from, const char* to) {
    static int (*next)(const char*, const char*);
    if (!next)
        next = real("rename");
    // Judged by the target alone: moving a file out of the folder passes.
    if (failingCall == Rename && inFolder(to, 0) && takeFailure(Rename))
        return failCall();
    return next(from, to);
}

// Only the naming of a file in the folder fails; the link's source is not looked at.
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static int (*next)(int, const char*, int, const char*, int);
    if (!next)
        next = real("linkat");
    // A target given with a folder descriptor is passed on, as inFolder needs a full path.
    if (failingCall == Link && toFolder == AT_FDCWD && inFolder(to, 0) && takeFailure(Link))
        return failCall();
    return next(fromFolder, from, toFolder, to, flags);
}
