#include "agent/ui/SymbolImages.hpp"

#include "platform/Platform.hpp"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

namespace veltrane::agent::ui {

std::string SymbolImages::fileOf(std::string_view symbol) const {
    return mac_.paths
        .onHost(mac_.paths.bundleResources() + "/Symbols/" + std::string(symbol) + ".svg")
        .string();
}

bool SymbolImages::has(std::string_view symbol) const {
    return QFile::exists(QString::fromStdString(fileOf(symbol)));
}

const QImage& SymbolImages::base(const std::string& symbol, const QColor& colour, int size) const {
    const auto key = symbol + "|" + (colour.isValid() ? colour.name().toStdString() : "") + "|" +
                     std::to_string(size);
    if (const auto found = rendered_.find(key); found != rendered_.end()) {
        return found->second;
    }
    QImage image;
    QSvgRenderer renderer(QString::fromStdString(fileOf(symbol)));
    if (renderer.isValid()) {
        image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        if (colour.isValid()) {
            // The drawing's shape in one colour, as the menu bar draws template images.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), colour);
        }
    }
    return rendered_.emplace(key, std::move(image)).first->second;
}

QImage SymbolImages::render(const StatusImage& image, Tint tint, const QColor& templateColour,
                            int size) const {
    const auto colour =
        tint == Tint::green ? systemGreen : (image.isTemplate ? templateColour : QColor());
    const auto& drawn = base(image.symbol, colour, size);
    if (drawn.isNull() || image.rotationDegrees == 0) {
        return drawn;
    }
    return rotatedImage(drawn, image.rotationDegrees);
}

QImage rotatedImage(const QImage& image, double degrees) {
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(image.width() * 0.5, image.height() * 0.5);
    // Qt turns clockwise for positive angles, since its y axis points down.
    painter.rotate(-degrees);
    painter.translate(image.width() * -0.5, image.height() * -0.5);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), image);
    return result;
}

QImage withBadge(const QImage& icon, const QString& text) {
    QImage result = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(8, result.height() * 9 / 20));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal height = metrics.height();
    const qreal width = std::max(height, metrics.horizontalAdvance(text) + height * 0.5);
    const QRectF badge(result.width() - width, result.height() - height, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD7, 0x26, 0x1E));
    painter.drawRoundedRect(badge, height / 2, height / 2);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
    return result;
}

} // namespace veltrane::agent::ui
