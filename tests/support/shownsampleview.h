#pragma once

#include "sampleview/sampleview.h"

#include <QSize>
#include <QString>

#include <memory>

// A sample view on screen with its font and text set and every paint caused by showing it
// already done; null when the window system never exposed it.
std::unique_ptr<SampleView> shownView(const QString &fontPath, const QString &text,
                                      const QSize &size = QSize(800, 600));
