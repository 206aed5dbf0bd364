#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the process, naming the case, when one case runs longer than its allowance. A font file
// that blocks FreeType or GD stops the GUI thread, so only another thread can notice; the
// allowance is generous (sanitizer builds on slow machines) and says nothing about speed.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds allowance);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // Starts the allowance for the named case; a case still armed when it runs out ends the run.
    void arm(const QByteArray &what);
    // The same for the test function that runs now, named with its data tag.
    void armForCurrentTest();
    void disarm();

private:
    void watch();

    const std::chrono::seconds allowance;
    std::mutex mutex;
    std::condition_variable wake;
    QByteArray current;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool stopping = false;
    // Started last, once everything it reads exists.
    std::thread thread;
};
