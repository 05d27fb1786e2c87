// A build tool: renders an SVG drawing of the project into a square PNG, for the bundle's
// Logo.png. Usage: veltrane-render-svg IN.svg OUT.png PIXELS
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: veltrane-render-svg IN.svg OUT.png PIXELS\n";
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int pixels = std::atoi(argv[3]);
    if (!renderer.isValid() || pixels <= 0) {
        std::cerr << "veltrane-render-svg: cannot render " << argv[1] << '\n';
        return 1;
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
