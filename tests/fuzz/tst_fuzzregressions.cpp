#include "tests/fuzz/entrypoints.h"
#include "tests/support/temporaryfolder.h"
#include "tests/support/testfiles.h"
#include "tests/support/testhome.h"

#include "core/files/regularfile.h"
#include "core/fonts/fontfilelimits.h"
#include "core/render/chunkrenderer.h"
#include "core/render/keptfont.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <chrono>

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
    void keptGlyphCheckAgreesWithFreshOne_data();
    void keptGlyphCheckAgreesWithFreshOne();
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

void FuzzRegressionsTest::keptGlyphCheckAgreesWithFreshOne_data()
{
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("resolution");
    // Whether the whole text holds a glyph that fails.
    QTest::addColumn<bool>("fails");
    const QDir inputs(QStringLiteral(QUIBRON_FUZZ_REGRESSIONS "/paint"));
    for (const QString &name : inputs.entryList(QDir::Files, QDir::Name)) {
        const EntryPoints::PaintParts parts =
            EntryPoints::paintParts(readFile(inputs.filePath(name)));
        QTest::newRow(qPrintable(name))
            << parts.font << parts.text << qRound(ChunkRenderer::baseResolution * parts.ratio)
            << true;
    }
    const QByteArray regular = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    QTest::newRow("whole font") << regular << QStringLiteral("Quibron") << 96 << false;
    QTest::newRow("whole font, double ratio")
        << regular << QStringLiteral("Quibron") << 192 << false;
}

// The glyph check kept with the kept copy of a font remembers the characters that passed: it
// must tell, paint after paint and with other texts between, what a check made afresh tells.
void FuzzRegressionsTest::keptGlyphCheckAgreesWithFreshOne()
{
    QFETCH(QByteArray, font);
    QFETCH(QString, text);
    QFETCH(int, resolution);
    QFETCH(bool, fails);
    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("font.ttf"));
    QVERIFY(writeFile(path, font));

    const double size = ChunkRenderer::pointSize;
    // Kept at once: no settling time.
    KeptFont kept(FontFileLimits::maxFontData, std::chrono::nanoseconds(0));
    RegularFile source(path, RegularFile::Mode::Read);
    const std::shared_ptr<RegularFile> copy = kept.copy(source);
    QVERIFY(copy->isOpen());
    QCOMPARE(kept.kept(source), copy);
    const QString prefix = text.left(text.size() / 2);
    const QStringList texts{prefix, text, text.left(1), text, text};
    // What a check made afresh, of a copy that is never kept, tells of the file now.
    const auto freshVerdict = [&](const QString &each) {
        KeptFont fresh(FontFileLimits::maxFontData, std::chrono::hours(24));
        RegularFile again(path, RegularFile::Mode::Read);
        const std::shared_ptr<RegularFile> other = fresh.copy(again);
        return other->isOpen() ? fresh.glyphFailure(other, each, resolution, size)
                               : QStringLiteral("not copied");
    };
    QStringList verdicts;
    for (const QString &each : texts) {
        const QString verdict = freshVerdict(each);
        QCOMPARE(kept.glyphFailure(copy, each, resolution, size), verdict);
        verdicts << verdict;
    }
    QCOMPARE(!verdicts.last().isEmpty(), fails);

    // Another file under the name: the check goes with the copy it was made for.
    const QString replacement = folder.filePath(QStringLiteral("replacement.ttf"));
    QVERIFY(writeFile(replacement, readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF))));
    QVERIFY(QFile::remove(path) && QFile::rename(replacement, path));
    RegularFile replaced(path, RegularFile::Mode::Read);
    QVERIFY(!kept.kept(replaced));
    const std::shared_ptr<RegularFile> newCopy = kept.copy(replaced);
    QVERIFY(newCopy->isOpen());
    QCOMPARE(kept.glyphFailure(newCopy, text, resolution, size), freshVerdict(text));
}

// With an application object, as the viewer has when it reads its window's settings.
QUIBRON_TEST_MAIN_WITH(QGuiApplication, FuzzRegressionsTest)
#include "tst_fuzzregressions.moc"
