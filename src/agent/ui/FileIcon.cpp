#include "agent/ui/FileIcon.hpp"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

namespace veltrane::agent::ui {
namespace {

// In the format its name ends in: probing the contents would load every image plugin.
struct FileReader : QImageReader {
    explicit FileReader(const QString& file)
        : QImageReader(file, QFileInfo(file).suffix().toLatin1()) {
        setAutoDetectImageFormat(false);
    }
};

// Qt's own file icon keeps the decoded image, and a copy of each size it drew in the pixmap
// cache; this one reads the file for each request and keeps nothing.
class ReadWhenDrawnEngine final : public QIconEngine {
public:
    explicit ReadWhenDrawnEngine(QString file) : file_(std::move(file)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        FileReader reader(file_);
        const auto full = reader.size();
        if (const auto fitted = fit(full, size); fitted != full) {
            reader.setScaledSize(fitted);
        }
        return QPixmap::fromImage(reader.read());
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return fit(FileReader(file_).size(), size);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        const auto full = FileReader(file_).size();
        if (mode != QIcon::Normal || state != QIcon::Off || !full.isValid()) {
            return {};
        }
        return {full};
    }
    bool isNull() override { return !FileReader(file_).canRead(); }
    QIconEngine* clone() const override { return new ReadWhenDrawnEngine(file_); }

private:
    // The full size, shrunk to fit within the asked one, as Qt's icons do.
    static QSize fit(const QSize& full, const QSize& asked) {
        if (full.width() > asked.width() || full.height() > asked.height()) {
            return full.scaled(asked, Qt::KeepAspectRatio);
        }
        return full;
    }

    QString file_;
};

} // namespace

QIcon iconReadWhenDrawn(const QString& file) {
    return QIcon(new ReadWhenDrawnEngine(file));
}

} // namespace veltrane::agent::ui
