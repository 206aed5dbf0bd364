#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The chunks of a sample that can ever be seen in a viewport of that height: those whose top
// edge, 70 pixels below the one before, lies inside it. The view paints the others as well.
int visibleChunkCount(int chunks, int viewportHeight);

// The physical limit of what the user sees: FreeType renders the glyphs of the visible chunks
// once each, at 40 points and 96 dots per inch, and nothing else is done with them.
bool renderVisibleWithFreeType(const QByteArray &fontPath, const QStringList &chunks,
                               int viewportHeight);

// What a Qt program would do instead: QPainter::drawText of the same chunks at the same places,
// at 40 points in the same font file, onto an image of the viewport's size.
class QtTextPainter
{
public:
    QtTextPainter(const QString &fontFile, const QSize &viewport);

    // False when Qt cannot load the font file; errorString() then says so.
    bool isValid() const { return errorText.isEmpty(); }
    QString errorString() const { return errorText; }

    void draw(const QStringList &chunks);
    // The darkest pixel's grey level, 0 for black text, so that a caller can tell that
    // something was drawn.
    int darkest() const;

private:
    QImage image;
    QFont font;
    QString errorText;
};
