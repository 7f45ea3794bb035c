/* Preloaded into Wine for serial runs: makes a pseudo-terminal answer the modem
 * line requests a serial driver answers, as if a null-modem cable joined it to
 * a peer whose own lines are always up. Without it, Wine finds no modem status
 * on a pseudo-terminal and cancels every WaitCommEvent.
 *
 * The lines this end drives (DTR, RTS) are remembered per device; the lines it
 * reads back (CTS, DSR, CD) are asserted. Every other request, and every
 * request on other files, goes to the C library unchanged.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

enum { kMaxDevices = 64 };

static struct {
    dev_t device;
    int lines;
} driven[kMaxDevices];
static int driven_count;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

/* Unix98 pseudo-terminal slaves have majors 136 to 143. */
static int is_pseudo_terminal(int fd, dev_t* device) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
    *device = info.st_rdev;
    return major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

static int* lines_of(dev_t device) {
    for (int i = 0; i < driven_count; ++i)
        if (driven[i].device == device) return &driven[i].lines;
    if (driven_count == kMaxDevices) return &driven[kMaxDevices - 1].lines;
    driven[driven_count].device = device;
    driven[driven_count].lines = TIOCM_DTR | TIOCM_RTS;
    return &driven[driven_count++].lines;
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*next)(int, unsigned long, ...);
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (!next) next = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");

    dev_t device;
    if ((request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC) &&
        is_pseudo_terminal(fd, &device)) {
        int* value = argument;
        pthread_mutex_lock(&lock);
        int* lines = lines_of(device);
        switch (request) {
        case TIOCMGET: *value = *lines | TIOCM_CTS | TIOCM_DSR | TIOCM_CD; break;
        case TIOCMSET: *lines = *value & (TIOCM_DTR | TIOCM_RTS); break;
        case TIOCMBIS: *lines |= *value & (TIOCM_DTR | TIOCM_RTS); break;
        case TIOCMBIC: *lines &= ~(*value & (TIOCM_DTR | TIOCM_RTS)); break;
        }
        pthread_mutex_unlock(&lock);
        return 0;
    }
    return next(fd, request, argument);
}
