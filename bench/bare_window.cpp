// The baselines: an empty Qt Widgets window of the main window's size, nothing else; with
// --text, one label (what any window that shows text pays for fonts); with --buttons, two push
// buttons and a label (the floor for a window of controls with text); with --tick, a 200 ms
// precise timer whose slot does nothing (what waking five times a second costs by itself).

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char **argv) {
    bool text = false, buttons = false, tick = false;
    for (int i = 1; i < argc; ++i) {
        text = text || std::strcmp(argv[i], "--text") == 0;
        buttons = buttons || std::strcmp(argv[i], "--buttons") == 0;
        tick = tick || std::strcmp(argv[i], "--tick") == 0;
    }
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(684, 117);
    if (text || buttons)
        (new QLabel(QStringLiteral("Ch 0"), &window))->move(132, 3);
    if (buttons) {
        (new QPushButton(QStringLiteral("Go"), &window))->setGeometry(8, 8, 113, 25);
        (new QPushButton(QStringLiteral("Stop"), &window))->setGeometry(8, 40, 113, 25);
    }
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(200);
    if (tick)
        timer.start();
    window.show();
    return QApplication::exec();
}
