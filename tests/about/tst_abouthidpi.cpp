#include "about/about.h"
#include "tests/support/formchild.h"
#include "tests/support/imagecompare.h"
#include "tests/support/testhome.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

// Runs with QT_SCALE_FACTOR=2 (see CMakeLists.txt): every widget has two device pixels to the
// logical pixel.

class AboutHiDpiTest : public QObject
{
    Q_OBJECT

private slots:
    void bannerIsTheDoubleSizeDrawing();
};

// The banner drawn at twice the size, not the small one stretched: sharp, and in the same
// logical rectangle, so that the version label still shows through its hole.
void AboutHiDpiTest::bannerIsTheDoubleSizeDrawing()
{
    About dialog(nullptr, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.devicePixelRatioF(), 2.0);

    const QPixmap banner = formChild<QLabel>(&dialog, "quib")->pixmap();
    QCOMPARE(banner.devicePixelRatio(), 2.0);
    QCOMPARE(banner.deviceIndependentSize().toSize(), QSize(430, 112));
    QCOMPARE(premultipliedOf(banner.toImage()),
             premultipliedOf(QImage(QStringLiteral(":/images/win/quiblogo@2x.png"))));
}

QUIBRON_TEST_MAIN(AboutHiDpiTest)
#include "tst_abouthidpi.moc"
