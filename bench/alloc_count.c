// Counts the heap allocations of the program it is preloaded into
// (LD_PRELOAD). On SIGUSR2 it appends one line to the file named by
// ALLOC_COUNT_FILE: monotonic nanoseconds, then the new blocks, the resizes
// (realloc of a block) and the frees so far.
// It forwards to glibc's own allocator entry points, so it needs no dlsym.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* p);

static atomic_ulong allocations;
static atomic_ulong resizes;
static atomic_ulong frees;
static int out = -1;

static void counted(void) { atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed); }

void* malloc(size_t size) {
    counted();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    counted();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    if (p == NULL) {
        counted();
    } else if (size == 0) {
        atomic_fetch_add_explicit(&frees, 1, memory_order_relaxed);
    } else {
        atomic_fetch_add_explicit(&resizes, 1, memory_order_relaxed);
    }
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
    counted();
    void* p = __libc_memalign(alignment, size);
    if (p == NULL) return ENOMEM;
    *result = p;
    return 0;
}
void free(void* p) {
    if (p != NULL) atomic_fetch_add_explicit(&frees, 1, memory_order_relaxed);
    __libc_free(p);
}

// Only async-signal-safe calls from here on: digits by hand, one write().
static char* put(char* at, unsigned long long v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *at++ = digits[--n];
    return at;
}

static void report(int sig) {
    (void)sig;
    if (out < 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[128];
    char* at =
        put(line, (unsigned long long)now.tv_sec * 1000000000ull + (unsigned long long)now.tv_nsec);
    *at++ = ' ';
    at = put(at, atomic_load_explicit(&allocations, memory_order_relaxed));
    *at++ = ' ';
    at = put(at, atomic_load_explicit(&resizes, memory_order_relaxed));
    *at++ = ' ';
    at = put(at, atomic_load_explicit(&frees, memory_order_relaxed));
    *at++ = '\n';
    ssize_t written = write(out, line, (size_t)(at - line));
    (void)written;
}

__attribute__((constructor)) static void start(void) {
    const char* name = getenv("ALLOC_COUNT_FILE");
    if (name == NULL) return;
    out = open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = report;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, NULL);
}
