#pragma once

#include "tests/support/watchdog.h"

#include <QObject>

// A test object whose every case runs under the watchdog, armed before the case and disarmed
// after it; where the cases build windows that read the settings, each starts with none.
// QtTest finds the two private slots below on the base as on the test itself.
class WatchedTest : public QObject
{
    Q_OBJECT

public:
    enum class Settings
    {
        Kept,
        ClearedForEachCase,
    };

    explicit WatchedTest(Settings settings = Settings::Kept) : settings(settings) {}

protected:
    // Also armed by hand, for a long preparation in initTestCase.
    Watchdog watchdog{std::chrono::seconds(120)};

private slots:
    void init();
    void cleanup();

private:
    const Settings settings;
};
