/*
 * Brackets each case with the watchdog, clearing the settings first where asked.
 */
#include "tests/support/watchedtest.h"

#include <QSettings>

void WatchedTest::init()
{
    if (settings == Settings::ClearedForEachCase)
        QSettings().clear();
    watchdog.armForCurrentTest();
}

void WatchedTest::cleanup()
{
    watchdog.disarm();
}
