#pragma once

#include "agent/StatusItem.hpp"
#include "platform/PlatformFwd.hpp"

#include <QColor>
#include <QImage>
#include <QString>
#include <map>
#include <string>
#include <string_view>

namespace veltrane::agent::ui {

// The green of a tinted image.
inline const QColor systemGreen{0x34, 0xC7, 0x59};

// The project's own drawings of the system symbols that the status item shows, one file each in
// the bundle: Contents/Resources/Symbols/<name>.svg. Main thread only.
class SymbolImages {
public:
    explicit SymbolImages(const platform::Platform& mac) : mac_(mac) {}

    bool has(std::string_view symbol) const;
    // The image at size × size pixels, turned by its angle: a template image in templateColour,
    // a green tint in green, else in the drawing's own colours. A null image without a drawing.
    QImage render(const StatusImage& image, Tint tint, const QColor& templateColour,
                  int size) const;

private:
    std::string fileOf(std::string_view symbol) const;
    // Rendered unturned, once per symbol, colour and size.
    const QImage& base(const std::string& symbol, const QColor& colour, int size) const;

    const platform::Platform& mac_;
    mutable std::map<std::string, QImage> rendered_;
};

// The image turned about its centre, positive degrees counter-clockwise, on a canvas of its size.
QImage rotatedImage(const QImage& image, double degrees);

// The icon with a small badge holding text at its lower right.
QImage withBadge(const QImage& icon, const QString& text);

} // namespace veltrane::agent::ui
