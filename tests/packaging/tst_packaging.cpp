/*
 * Checks that the files in the packaging folder are well formed and agree with the program's own
 * id, name and version. The path helpers build each file name from productId, so a file named
 * after another id counts as missing. External validators judge the syntax of the desktop entry
 * and the metainfo. The other tests read the files themselves and compare single values with the
 * constants compiled into the program. Nothing is written and no state passes between tests, so
 * they can run in any order.
 */
#include "core/application/product.h"
#include "core/application/version.h"
#include "tests/support/testhome.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString packagingDir = QStringLiteral(QUIBRON_PACKAGING_DIR);

QString desktopEntryPath()
{
    return packagingDir + QLatin1Char('/') + productId + QStringLiteral(".desktop");
}

QString metainfoPath()
{
    return packagingDir + QLatin1Char('/') + productId + QStringLiteral(".metainfo.xml");
}

// The text of every element named name in the XML file at path, in document order.
QStringList elementTexts(const QString &path, const QString &name)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty list as one without the element, so
    // callers check that it exists first.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    QXmlStreamReader xml(&file);
    // A parse error also ends the loop, and the texts found up to then are returned.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return texts;
}

} // namespace

// Qt Test calls each private slot as a test and runs it once per row of the slot with the same
// name plus "_data".
class PackagingTest : public QObject
{
    Q_OBJECT

private slots:
    void validatorAccepts_data();
    void validatorAccepts();
    void filesNameTheProgramsId();
    void themeIcon_data();
    void themeIcon();
    void scalableIconIsSvg();
    void manualPageNamesTheVersion();
};

void PackagingTest::validatorAccepts_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("package");

    QTest::newRow("desktop entry")
        << QStringLiteral("desktop-file-validate") << QStringList{desktopEntryPath()}
        << QStringLiteral("desktop-file-utils");
    // With --no-net the result does not depend on a connection or on the servers that the metainfo
    // links to.
    QTest::newRow("AppStream metainfo")
        << QStringLiteral("appstreamcli")
        << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"), metainfoPath()}
        << QStringLiteral("appstream");
}

void PackagingTest::validatorAccepts()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, package);

    const QString executable = QStandardPaths::findExecutable(program);
    // A missing validator fails the test instead of skipping it, so the files cannot pass
    // unchecked.
    if (executable.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 is not installed; it comes with the Debian package %2")
                             .arg(program, package)));

    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(executable, arguments);
    // This is also false when the process could not start; errorString() then holds the reason.
    QVERIFY2(validator.waitForFinished(60000), qPrintable(validator.errorString()));
    const QString output = QString::fromLocal8Bit(validator.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0,
             qPrintable(program + QStringLiteral(" rejected the file:\n") + output));
}

// Desktops tie the window, its entry, its icon and its software centre page together by the
// one id that the program announces.
void PackagingTest::filesNameTheProgramsId()
{
    // QSettings reads a missing file as empty without complaint; this check names the real cause.
    QVERIFY2(QFile::exists(desktopEntryPath()), qPrintable(desktopEntryPath()));
    QSettings entry(desktopEntryPath(), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), productId);
    // The whole value is compared, so adding an argument or a field code such as %f to Exec needs
    // a change here.
    QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("quibron"));
    // On X11 the window's class is the application's name; a dock matches it to the entry by it.
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")).toString(), productName);

    QVERIFY2(QFile::exists(metainfoPath()), qPrintable(metainfoPath()));
    // Comparing whole lists also rejects a second element of that name anywhere in the document.
    QCOMPARE(elementTexts(metainfoPath(), QStringLiteral("id")), QStringList{productId});
    QCOMPARE(elementTexts(metainfoPath(), QStringLiteral("launchable")),
             QStringList{productId + QStringLiteral(".desktop")});

    // The newest release is the program's version.
    QFile file(metainfoPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString newest;
    // Stops at the first release that has a version, so the newest must stand first: with 1.2
    // above 1.1, newest is "1.2". Without a release it stays empty and the comparison fails.
    while (!xml.atEnd() && newest.isEmpty()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"release")
            newest = xml.attributes().value(QStringLiteral("version")).toString();
    }
    QCOMPARE(newest, productVersion);
}

void PackagingTest::themeIcon_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("pixels");

    // Size 48, for example, gives the row "48x48" and a path through icons/hicolor/48x48/apps.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QTest::addRow("%dx%d", size, size) << QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png")
                                                  .arg(packagingDir)
                                                  .arg(size)
                                                  .arg(productId)
                                           << QSize(size, size);
    }
}

// A theme that finds an icon of the wrong size in a size's folder shows it blurred or cut.
void PackagingTest::themeIcon()
{
    QFETCH(QString, path);
    QFETCH(QSize, pixels);

    QImageReader reader(path);
    const QImage icon = reader.read();
    QVERIFY2(!icon.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
    QCOMPARE(icon.size(), pixels);
    // This proves that the image format carries alpha, not that some pixel is transparent.
    QVERIFY(icon.hasAlphaChannel());
}

void PackagingTest::scalableIconIsSvg()
{
    const QString path =
        QStringLiteral("%1/icons/hicolor/scalable/apps/%2.svg").arg(packagingDir, productId);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QXmlStreamReader xml(&file);
    // From the start of the document this stops at the root element.
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), u"svg");
    QCOMPARE(xml.namespaceUri(), u"http://www.w3.org/2000/svg");
    int paths = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"path" &&
            !xml.attributes().value(QStringLiteral("d")).isEmpty())
            ++paths;
    }
    // An error ends the loop too, so it is reported before a count that may be too low.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The letter and its shadow.
    QCOMPARE(paths, 2);
}

// The page's header and footer name the version that it describes.
void PackagingTest::manualPageNamesTheVersion()
{
    QFile page(packagingDir + QStringLiteral("/quibron.1"));
    QVERIFY2(page.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(page.fileName()));
    QString title;
    while (!page.atEnd() && title.isEmpty()) {
        const QString line = QString::fromUtf8(page.readLine()).trimmed();
        if (line.startsWith(QLatin1String(".TH ")))
            title = line;
    }
    // Without a .TH line the title is still empty and fails here.
    QVERIFY2(title.startsWith(QLatin1String(".TH QUIBRON 1 ")), qPrintable(title));
    // The quotes belong to the search: version 1.2 does not match a title that ends in 1.2.1.
    QVERIFY2(title.contains(QStringLiteral("\"%1 %2\"").arg(productName, productVersion)),
             qPrintable(title));
}

QUIBRON_TEST_GUILESS_MAIN(PackagingTest)
#include "tst_packaging.moc"
