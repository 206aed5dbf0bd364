#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

// Draws the sample text with GD in one font file, one chunk at a time: black on white at 40
// points, with a margin around the text's bounding box.
class ChunkRenderer
{
    Q_DECLARE_TR_FUNCTIONS(ChunkRenderer)

public:
    // Characters per chunk, and the distance between the tops of two chunks' lines.
    static constexpr int chunkLength = 10;
    static constexpr int lineStep = 70;
    // GD's point size, and the pixels around the text's bounding box on every side.
    static constexpr double pointSize = 40.0;
    static constexpr int margin = 3;

    explicit ChunkRenderer(const QString &fontPath);

    // The chunk as a PNG encoded by GD; empty, with errorString() telling why, when the chunk
    // cannot be drawn.
    QByteArray renderPng(const QString &chunk);
    // The same chunk decoded; a null image when it cannot be drawn.
    QImage render(const QString &chunk);

    // Whether the last chunk failed, and GD's or the renderer's reason, exactly as written.
    bool hasError() const { return failed; }
    QString errorString() const { return message; }

    // The pieces that the text is drawn in: at most ten characters each, never splitting a
    // character outside the Basic Multilingual Plane; an empty text is one empty piece.
    static QStringList chunksOf(const QString &text);
    // The bytes that GD is given for a piece of text: UTF-8, with every "&" written as a
    // character reference so that GD shows exactly what was typed, and every character outside
    // the Basic Multilingual Plane (and every lone surrogate) as U+FFFD, which GD can decode.
    static QByteArray gdText(const QString &chunk);

private:
    QByteArray fail(const QString &reason);

    QString fontPath;
    QByteArray fontFile;
    bool failed = false;
    QString message;
};
