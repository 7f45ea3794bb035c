/* Preloaded into Wine for runs with named serial ports (serial-pair --ports):
 * hides the machine's own serial devices from Wine's search for ports, which
 * asks only whether each usual device name exists. Wine then claims no COM
 * name for them, and the run's pseudo-terminals, linked by serial-pair, are
 * the only COM ports. Every other call goes to the C library unchanged.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

static int is_searched_device(const char* path) {
    static const char* const prefixes[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
    if (!path) return 0;
    for (size_t i = 0; i < sizeof prefixes / sizeof prefixes[0]; ++i)
        if (strncmp(path, prefixes[i], strlen(prefixes[i])) == 0) return 1;
    return 0;
}

int access(const char* path, int mode) {
    static int (*next)(const char*, int);
    if (!next) next = (int (*)(const char*, int))dlsym(RTLD_NEXT, "access");
    if (is_searched_device(path)) {
        errno = ENOENT;
        return -1;
    }
    return next(path, mode);
}
