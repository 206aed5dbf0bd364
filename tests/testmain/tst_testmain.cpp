#include "tests/support/testhome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// What CTest learns from a test program: 0 when every case passed, the skip code when the
// cases passed or skipped and one at least skipped, and a failure's own code whenever a case
// failed, skipped cases or not, so that a skip never hides a failure.
class TestMainTest : public QObject
{
    Q_OBJECT

private slots:
    void exitCodeTellsTheOutcome_data();
    void exitCodeTellsTheOutcome();
};

void TestMainTest::exitCodeTellsTheOutcome_data()
{
    QTest::addColumn<QString>("outcomes");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("all passed") << QStringLiteral("pass,pass,pass") << 0;
    QTest::newRow("one skipped") << QStringLiteral("pass,skip,pass") << QUIBRON_TEST_SKIP_CODE;
    QTest::newRow("all skipped") << QStringLiteral("skip,skip,skip") << QUIBRON_TEST_SKIP_CODE;
    QTest::newRow("one failed") << QStringLiteral("pass,pass,fail") << 1;
    QTest::newRow("one skipped, one failed") << QStringLiteral("skip,pass,fail") << 1;
    QTest::newRow("two failed, one skipped") << QStringLiteral("fail,skip,fail") << 2;
}

void TestMainTest::exitCodeTellsTheOutcome()
{
    QFETCH(QString, outcomes);
    QFETCH(int, exitCode);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUIBRON_PROBE_OUTCOMES"), outcomes);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(QUIBRON_OUTCOME_PROBE), QStringList());
    QVERIFY2(probe.waitForFinished(60000), qPrintable(probe.errorString()));
    const QByteArray output = probe.readAll();
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QVERIFY2(probe.exitCode() == exitCode, output.constData());
    // Its usual output is kept, skips and their reasons included.
    QCOMPARE(output.contains("SKIP   : OutcomeProbe::"), outcomes.contains(QLatin1String("skip")));
    QVERIFY(output.contains("Totals: "));
}

QUIBRON_TEST_GUILESS_MAIN(TestMainTest)
#include "tst_testmain.moc"
