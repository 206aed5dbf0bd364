/*
 * Runs a second thread that sleeps until a deadline and aborts the process if the case is still
 * armed then. The mutex guards the case name, deadline and flags; each change wakes the thread to
 * look at them again.
 */
#include "tests/support/watchdog.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(std::chrono::seconds allowance)
    : allowance(allowance), thread([this] { watch(); })
{
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    // The thread uses the members, so it must end before they are destroyed.
    thread.join();
}

void Watchdog::arm(const QByteArray &what)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        current = what;
        deadline = std::chrono::steady_clock::now() + allowance;
        armed = true;
    }
    wake.notify_one();
}

void Watchdog::armForCurrentTest()
{
    const char *tag = QTest::currentDataTag();
    // For example "dispatch:off R", or just the function name without a data tag.
    arm(QByteArray(QTest::currentTestFunction()) + (tag && *tag ? ':' + QByteArray(tag) : ""));
}

void Watchdog::disarm()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        armed = false;
    }
    wake.notify_one();
}

void Watchdog::watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (!armed) {
            wake.wait(lock);
            continue;
        }
        wake.wait_until(lock, deadline);
        // Checked again after waking, since arm() may have moved the deadline meanwhile or the
        // wait may end early.
        if (armed && !stopping && std::chrono::steady_clock::now() >= deadline) {
            // The GUI thread is stuck: QtTest cannot report any more, so say it here.
            std::fprintf(stderr, "HANG: \"%s\" did not end within %lld seconds\n",
                         current.constData(), static_cast<long long>(allowance.count()));
            std::fflush(stderr);
            std::abort();
        }
    }
}
