// Makes the fuzzers' seed corpora at build time: fonts that Debian ships, in the input format of
// each font target, and the hand-made settings stores.
//   quibronfuzzseeds SEEDS-FOLDER STORES-FOLDER FONT... [--pfa FONT.pfb...] [--shaped FONT...]
// The fonts after --shaped (with GSUB and GPOS tables) are also painted with every shaped text.
#include "tests/fuzz/entrypoints.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool writeSeed(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "quibronfuzzseeds: cannot write %s\n", qPrintable(file.fileName()));
    return false;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr,
                     "quibronfuzzseeds: cannot read %s (Debian packages fonts-dejavu-core, "
                     "fonts-liberation, fonts-urw-base35, fonts-noto-core)\n",
                     qPrintable(path));
        return {};
    }
    return file.readAll();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: quibronfuzzseeds SEEDS-FOLDER STORES-FOLDER FONT... "
                             "[--pfa FONT.pfb...] [--shaped FONT...]\n");
        return 2;
    }
    const QString seeds = arguments.takeFirst();
    const QString stores = arguments.takeFirst();
    QDir(seeds).removeRecursively();

    // Texts of every kind the sample may hold: plain letters, an ampersand that GD would read as
    // a reference, characters of several scripts, a pair and a lone surrogate, more than a chunk.
    const QString texts[] = {
        QStringLiteral("Quibron"),
        QStringLiteral("A&amp; &#169; \u00e9\u20ac"),
        QString::fromUtf16(u"\u0416\u05d0\u0627 \U0001F600 \xd800x"),
        QStringLiteral("The quick brown fox jumps over"),
        QString(),
    };
    // Texts that the shaper lays out: joined Arabic and its lam-alef ligature, Hebrew with
    // points, Devanagari conjuncts and a reordered vowel sign, Thai marks stacked, a letter with
    // its combining marks across the ten-unit boundary, and mixed directions.
    const QString shapedTexts[] = {
        QStringLiteral("\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0644\u0627"),
        QStringLiteral("\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05D1\u05BC"),
        QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F \u0915\u094D\u0937"),
        QStringLiteral("\u0E19\u0E49\u0E33\u0E43\u0E08 \u0E01\u0E34\u0E48"),
        QStringLiteral("123456789e\u0301\u0323 abc \u0627\u0644\u0639 fi"),
    };
    bool ok = true;
    bool pfa = false;
    bool shaped = false;
    int count = 0;
    for (const QString &path : std::as_const(arguments)) {
        if (path == QLatin1String("--pfa")) {
            pfa = true;
            continue;
        }
        if (path == QLatin1String("--shaped")) {
            pfa = false;
            shaped = true;
            continue;
        }
        const QByteArray font = readFile(path);
        if (font.isEmpty())
            return 1;
        QString name = QFileInfo(path).fileName();
        QByteArray bytes = font;
        if (pfa) {
            bytes = EntryPoints::pfaFromPfb(font);
            if (bytes.isEmpty()) {
                std::fprintf(stderr, "quibronfuzzseeds: %s is no PFB font\n", qPrintable(path));
                return 1;
            }
            name = QFileInfo(path).completeBaseName() + QStringLiteral(".pfa");
        }
        const QString suffix = QFileInfo(name).suffix();
        ok = ok && writeSeed(seeds + QStringLiteral("/scan"), name,
                             EntryPoints::scanInput(suffix, bytes));
        if (shaped) {
            int variant = 0;
            for (const QString &text : shapedTexts) {
                ok = ok && writeSeed(seeds + QStringLiteral("/paint"),
                                     QStringLiteral("shaped%1-").arg(variant) + name,
                                     EntryPoints::paintInput(bytes, text, variant % 2 == 1));
                ++variant;
            }
            ++count;
            continue;
        }
        const QString &text = texts[count % std::size(texts)];
        ok = ok && writeSeed(seeds + QStringLiteral("/paint"), name,
                             EntryPoints::paintInput(bytes, text, count % 2 == 1));
        // The copy reads the bytes without parsing them: a few small files are enough, one of
        // them onto a destination that exists.
        if (bytes.size() < 64 * 1024)
            ok = ok && writeSeed(seeds + QStringLiteral("/copy"), name, char(count % 2) + bytes);
        ++count;
    }
    ok =
        ok && writeSeed(seeds + QStringLiteral("/copy"), QStringLiteral("empty"), QByteArray(1, 0));

    for (const QString &target : {QStringLiteral("tracesettings"), QStringLiteral("appsettings")}) {
        QDirIterator stored(stores + QLatin1Char('/') + target, QDir::Files);
        while (stored.hasNext()) {
            const QString path = stored.next();
            ok = ok &&
                 writeSeed(seeds + QLatin1Char('/') + target, stored.fileName(), readFile(path));
        }
    }
    return ok ? 0 : 1;
}
