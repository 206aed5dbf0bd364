#include <QApplication>
#include <QLabel>
#include <QWidget>

// The floors of every start-up: a Qt program that shows one window of the viewer's size and does
// nothing else. Empty, or, given "--text", with one line of text, which makes Qt load the font
// database (every font that fontconfig knows, the user's own included).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool withText = app.arguments().contains(QStringLiteral("--text"));
    QWidget empty;
    QLabel text(QStringLiteral("The quick brown fox jumps over the lazy dog"));
    QWidget &window = withText ? static_cast<QWidget &>(text) : empty;
    window.resize(862, 533);
    window.show();
    return app.exec();
}
