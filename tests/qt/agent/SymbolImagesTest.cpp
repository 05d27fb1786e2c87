#include "agent/ui/SymbolImages.hpp"

#include "qt/agent/UiMac.hpp"

#include <gtest/gtest.h>
#include <set>

namespace veltrane::agent::ui {
namespace {

// The colours that the image's opaque pixels have, without their edges' blends.
std::set<QRgb> solidColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                colours.insert(pixel & 0xFFFFFF);
            }
        }
    }
    return colours;
}

TEST(SymbolImages, TemplatesTakeTheMenuBarsColourAndATintItsGreen) {
    testing::InProcessMac mac;
    testing::copyResources(mac);
    const auto platform = mac.platform();
    const SymbolImages symbols(platform);
    EXPECT_TRUE(symbols.has("arrow.clockwise"));
    EXPECT_FALSE(symbols.has("no.such.symbol"));
    EXPECT_TRUE(symbols.render({"no.such.symbol", ""}, Tint::none, Qt::black, 32).isNull());

    const QColor grey(0x40, 0x40, 0x40);
    EXPECT_EQ(solidColours(symbols.render({"clock", "", 0, true}, Tint::none, grey, 48)),
              std::set<QRgb>{grey.rgb() & 0xFFFFFF});
    EXPECT_EQ(solidColours(
                  symbols.render({"checkmark.circle.fill", "", 0, false}, Tint::green, grey, 48)),
              std::set<QRgb>{systemGreen.rgb() & 0xFFFFFF});
}

TEST(SymbolImages, EachDrawingIsAShapeNotAFilledSquare) {
    testing::InProcessMac mac;
    testing::copyResources(mac);
    const auto platform = mac.platform();
    const SymbolImages symbols(platform);
    for (const auto* symbol : {"arrow.clockwise", "checkmark.circle", "checkmark.circle.fill",
                               "clock", "exclamationmark.triangle", "exclamationmark.triangle.fill",
                               "forward.end.circle", "hand.wave.fill"}) {
        SCOPED_TRACE(symbol);
        const auto image = symbols.render({symbol, ""}, Tint::none, Qt::black, 48);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(47, 0)), 0);
        EXPECT_GT(solidColours(image).size(), 0U);
    }
    // The filled symbols' marks are holes in them.
    EXPECT_EQ(
        qAlpha(symbols.render({"exclamationmark.triangle.fill", ""}, Tint::none, Qt::black, 48)
                   .pixel(24, 24)),
        0);
}

TEST(SymbolImages, TurnsCounterClockwiseForPositiveAngles) {
    // A dot right of the centre turns to above it at 90°, below it at -90°.
    QImage dot(21, 21, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    dot.setPixelColor(18, 10, Qt::black);
    const auto opaqueAt = [](const QImage& image, int x, int y) {
        return qAlpha(image.pixel(x, y)) > 100;
    };
    EXPECT_TRUE(opaqueAt(rotatedImage(dot, 90), 10, 2));
    EXPECT_TRUE(opaqueAt(rotatedImage(dot, -90), 10, 18));
    EXPECT_EQ(rotatedImage(dot, 90).size(), dot.size());
}

} // namespace
} // namespace veltrane::agent::ui
