#pragma once

#include <QString>
#include <QStringList>
#include <QTextEdit>

class ChunkRenderer;

// Shows its document's text drawn by GD in one font file, ten characters to a line, with the
// mascot in the bottom-right corner. QTextEdit's own drawing of the text is never used.
class SampleView : public QTextEdit
{
    Q_OBJECT

public:
    explicit SampleView(QWidget *parent = nullptr);
    ~SampleView() override;

    void setFontPath(const QString &path);
    QString fontPath() const;

signals:
    // Every failure to draw a chunk of the text in the font, at every paint.
    void error(const QString &message);
    // A failure that the view has not reported yet for this font and text. A font that cannot
    // be drawn fails again at every paint (an exposure, the focus coming back after the error
    // dialog): the user is to hear of it once per drawing.
    void newFailure(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void renderText();
    void renderChunk(ChunkRenderer &renderer, const QString &chunk, int y);
    void report(const QString &message);

    // The font file that the text is drawn in.
    QString currentFontPath;
    // The failures reported for this font and the text they were reported for.
    QStringList reported;
    QString reportedText;
};
