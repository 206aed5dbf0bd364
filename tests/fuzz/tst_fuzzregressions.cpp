#include "tests/fuzz/entrypoints.h"
#include "tests/support/testhome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

// Replays, through the fuzzers' own entry points, every input that a fuzzer ever found to crash,
// hang or leak (tests/fuzz/regressions/<target>/), and the hand-made settings stores that seed
// the settings fuzzers (tests/fuzz/stores/<target>/). An input that breaks the program again
// ends this program as it ended the fuzzer.
class FuzzRegressionsTest : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
    void regressionFoldersNameTargets();
};

void FuzzRegressionsTest::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    for (const char *root : {QUIBRON_FUZZ_REGRESSIONS, QUIBRON_FUZZ_STORES}) {
        for (const QString &target : EntryPoints::targets()) {
            const QDir inputs(QString::fromUtf8(root) + QLatin1Char('/') + target);
            for (const QString &name : inputs.entryList(QDir::Files, QDir::Name)) {
                const QString tag = QDir(QString::fromUtf8(root)).dirName() + QLatin1Char('/') +
                                    target + QLatin1Char('/') + name;
                QTest::newRow(qPrintable(tag)) << target << inputs.filePath(name);
            }
        }
    }
}

void FuzzRegressionsTest::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QVERIFY(EntryPoints::run(target, file.readAll()));
}

// A folder named after no target would keep its inputs out of the replay above.
void FuzzRegressionsTest::regressionFoldersNameTargets()
{
    const QStringList folders =
        QDir(QStringLiteral(QUIBRON_FUZZ_REGRESSIONS)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders)
        QVERIFY2(EntryPoints::targets().contains(folder), qPrintable(folder));
}

// With an application object, as the viewer has when it reads its window's settings.
QUIBRON_TEST_MAIN_WITH(QGuiApplication, FuzzRegressionsTest)
#include "tst_fuzzregressions.moc"
