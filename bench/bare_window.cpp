// The baselines: an empty Qt Widgets window of the main window's size, nothing else; with
// --text, one label (what any window that shows text pays for fonts); with --tick, a 200 ms
// precise timer whose slot does nothing (what waking five times a second costs by itself).

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char **argv) {
    bool text = false, tick = false;
    for (int i = 1; i < argc; ++i) {
        text = text || std::strcmp(argv[i], "--text") == 0;
        tick = tick || std::strcmp(argv[i], "--tick") == 0;
    }
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(684, 117);
    if (text)
        (new QLabel(QStringLiteral("Ch 0"), &window))->move(132, 3);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(200);
    if (tick)
        timer.start();
    window.show();
    return QApplication::exec();
}
