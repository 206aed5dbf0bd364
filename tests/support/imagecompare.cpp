#include "imagecompare.h"

QImage premultipliedOf(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
