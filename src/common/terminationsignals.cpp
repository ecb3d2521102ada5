/*
 * Carries a signal from the handler, where hardly anything may be called, to the event loop. The
 * handler writes the signal number as one byte into a socket pair; a notifier on the other end
 * wakes onReadable(), which emits received(). The pair is global because a signal handler gets no
 * object pointer.
 */
#include "common/terminationsignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace {
constexpr std::array<int, 3> Watched = {SIGTERM, SIGHUP, SIGINT};

// The handler's end (1) and the event loop's end (0) of a socket pair.
int ends[2] = {-1, -1};

void setHandler(void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls are restarted where possible instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : Watched)
        ::sigaction(number, &action, nullptr);
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    // Open ends mean another object is active. This one then keeps a null notifier, and its
    // destructor leaves the pair alone. Non-blocking ends keep the handler from waiting on a full
    // buffer.
    if (ends[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    // Comes last, so the handler finds the pair open.
    setHandler(&TerminationSignals::handle);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    // Default actions return before the ends close, so no later signal writes to a closed
    // descriptor.
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(ends[0]);
    ::close(ends[1]);
    ends[0] = ends[1] = -1;
}

// Only async-signal-safe calls here: one byte into the pair.
void TerminationSignals::handle(int signalNumber) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(ends[1], &byte, 1);
    errno = saved;
}

void TerminationSignals::onReadable() {
    unsigned char byte = 0;
    // Drains all waiting bytes, one emission each; the read fails once the pair is empty and ends
    // the loop.
    while (::read(ends[0], &byte, 1) == 1)
        emit received(byte);
}
