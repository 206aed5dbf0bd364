// Makes the fuzzers' seed corpora at build time: fonts that Debian ships, in the input format of
// each font target, and the hand-made settings stores.
//   quibronfuzzseeds SEEDS-FOLDER STORES-FOLDER FONT... [--pfa FONT.pfb...]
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
                     "fonts-liberation, fonts-urw-base35)\n",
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
                             "[--pfa FONT.pfb...]\n");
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
    bool ok = true;
    bool pfa = false;
    int count = 0;
    for (const QString &path : std::as_const(arguments)) {
        if (path == QLatin1String("--pfa")) {
            pfa = true;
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
