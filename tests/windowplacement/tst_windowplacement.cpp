/*
 * Checks, row by row, whether a window's top edge, given by its left end and width, shares at
 * least one pixel with any of a list of screen rectangles. The data function fills a table of
 * screens, position, width and expected answer, and Qt Test runs the test function once for each
 * row. The window's height is never passed in, so only the row of pixels at the position's y
 * counts.
 */
#include "core/application/windowplacement.h"
#include "tests/support/testhome.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QtTest>

#include <limits>

namespace {

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

const QRect laptop(0, 0, 1920, 1080);
// A taller screen to the right of the laptop, and a smaller one to its left.
const QRect tower(1920, -200, 1080, 1920);
const QRect leftScreen(-1280, 56, 1280, 1024);

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void topEdgeMustBeOnAScreen_data();
    void topEdgeMustBeOnAScreen();
};

void TestWindowPlacement::topEdgeMustBeOnAScreen_data()
{
    // Each row below must stream its values in this column order and with these exact types, and
    // the names must match the QFETCH variables.
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("reachable");

    const QList<QRect> one{laptop};
    const QList<QRect> three{laptop, tower, leftScreen};

    QTest::newRow("default place") << one << QPoint(200, 200) << 862 << true;
    QTest::newRow("top-left corner") << one << QPoint(0, 0) << 862 << true;
    QTest::newRow("top edge one pixel above") << one << QPoint(0, -1) << 862 << false;
    QTest::newRow("top edge on the last row") << one << QPoint(0, 1079) << 862 << true;
    QTest::newRow("top edge just below") << one << QPoint(0, 1080) << 862 << false;
    // The edge covers columns -861 to -861 + 862 - 1 = 0, so one pixel shows. Starting one column
    // further left ends it at -1.
    QTest::newRow("only the right end shows") << one << QPoint(-861, 100) << 862 << true;
    QTest::newRow("ends at the left edge") << one << QPoint(-862, 100) << 862 << false;
    QTest::newRow("starts on the last column") << one << QPoint(1919, 100) << 862 << true;
    QTest::newRow("starts right of the screen") << one << QPoint(1920, 100) << 862 << false;
    // An empty edge is expected to count as one pixel wide, here column 1919.
    QTest::newRow("no width still has a pixel") << one << QPoint(1919, 100) << 0 << true;
    QTest::newRow("no screens") << QList<QRect>() << QPoint(200, 200) << 862 << false;

    QTest::newRow("on the second screen") << three << QPoint(2500, 1500) << 862 << true;
    // Columns 1500 to 2361 pass the tower's left edge at 1920, and row -100 lies within its rows
    // -200 to 1719.
    QTest::newRow("above the laptop, beside the tower")
        << three << QPoint(1500, -100) << 862 << true;
    QTest::newRow("above the laptop only") << three << QPoint(100, -100) << 862 << false;
    QTest::newRow("below the laptop, on the tower's side")
        << three << QPoint(1100, 1500) << 862 << true;
    QTest::newRow("below the laptop, off every screen")
        << three << QPoint(100, 1500) << 862 << false;
    QTest::newRow("on the screen left of the origin") << three << QPoint(-1000, 100) << 862 << true;
    // Row 40 is on the laptop, but the edge ends at column -139, and the left screen begins at row
    // 56.
    QTest::newRow("above the screen left of the origin")
        << three << QPoint(-1000, 40) << 862 << false;

    // The sums would wrap around in int. (Given by its corners: QRect's own sum would wrap.)
    const QRect farRight(QPoint(intMax - 599, 0), QPoint(intMax - 1, 599));
    QTest::newRow("screen at the end of int")
        << QList<QRect>{farRight} << QPoint(intMax - 300, 10) << 862 << true;
    QTest::newRow("far right of every screen") << one << QPoint(intMax, 100) << intMax << false;
    // The edge ends at intMin + intMax - 1 = -2, just short of column 0.
    QTest::newRow("far left of every screen") << one << QPoint(intMin, 100) << intMax << false;
    QTest::newRow("far below every screen") << one << QPoint(100, intMax) << 862 << false;
    QTest::newRow("far above every screen") << one << QPoint(100, intMin) << 862 << false;
}

void TestWindowPlacement::topEdgeMustBeOnAScreen()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QPoint, pos);
    QFETCH(int, width);
    QFETCH(bool, reachable);

    QCOMPARE(WindowPlacement::isReachable(pos, width, areas), reachable);
}

QUIBRON_TEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
