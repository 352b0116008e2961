// The yardstick for the client's cold start: a Qt Widgets window with one label that exits after
// its first painted frame, printing the milliseconds it took and its peak resident memory.

#include "kit/FirstPaint.h"

#include <QLabel>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QLabel label("青岚网校");
    label.resize(320, 568);
    qlgui::FirstPaint first(clock);
    label.installEventFilter(&first);
    label.show();
    return app.exec();
}
