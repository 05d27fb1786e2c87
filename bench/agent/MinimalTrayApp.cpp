// The peer of the idle agent: the least a Qt tray application holds idle, an icon, a menu and a
// 60 s timer, under the same display and tray host.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawEllipse(8, 8, 48, 48);
    painter.end();
    QSystemTrayIcon tray{QIcon(pixmap)};
    QMenu menu;
    menu.addAction("About");
    menu.addAction("Quit", &application, &QApplication::quit);
    tray.setContextMenu(&menu);
    tray.show();
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(60'000);
    return QApplication::exec();
}
