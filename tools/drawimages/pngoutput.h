#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The image as PNG: straight alpha RGBA at 8 bits per channel, with a fixed resolution and no
// text chunks, so the files come out byte for byte the same on every run and every machine.
QByteArray pngBytes(const QImage &image);

// Writes the bytes to dir/name, ending the program if it cannot.
void writeFile(const QString &dir, const QString &name, const QByteArray &bytes);
