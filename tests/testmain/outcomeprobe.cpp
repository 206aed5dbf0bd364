/*
 * Gives the test main function a run whose outcome is chosen from outside, through one environment
 * variable that each case reads by its position.
 */
#include "tests/support/testhome.h"

#include <QObject>
#include <QStringList>
#include <QtTest>

// Three cases, each passing, skipping or failing as QUIBRON_PROBE_OUTCOMES says ("pass,skip,fail").
class OutcomeProbe : public QObject
{
    Q_OBJECT

private slots:
    void first() { act(0); }
    void second() { act(1); }
    void third() { act(2); }

private:
    static void act(int index)
    {
        // A position past the end of the list gives an empty string, and the case passes.
        const QString outcome =
            qEnvironmentVariable("QUIBRON_PROBE_OUTCOMES").split(QLatin1Char(',')).value(index);
        if (outcome == QLatin1String("skip"))
            QSKIP("told to skip");
        if (outcome == QLatin1String("fail"))
            QFAIL("told to fail");
    }
};

QUIBRON_TEST_GUILESS_MAIN(OutcomeProbe)
#include "outcomeprobe.moc"
