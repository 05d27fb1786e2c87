#include "agent/ui/FileIcon.hpp"

#include "testkit/TemporaryFolder.hpp"

#include <QImage>
#include <gtest/gtest.h>

namespace veltrane::agent::ui {
namespace {

TEST(FileIcon, DrawsTheFileShrunkToFitAndNeverEnlarged) {
    testing::TemporaryFolder folder;
    const auto file = QString::fromStdString((folder.path() / "Wide.png").string());
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));

    const auto icon = iconReadWhenDrawn(file);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(100, 50)});
    EXPECT_TRUE(icon.availableSizes(QIcon::Disabled).isEmpty());
    EXPECT_EQ(icon.actualSize(QSize(40, 40)), QSize(40, 20));
    const auto small = icon.pixmap(QSize(40, 40), 1.0).toImage();
    EXPECT_EQ(small.size(), QSize(40, 20));
    EXPECT_EQ(small.pixelColor(20, 10), QColor(Qt::red));
    EXPECT_EQ(icon.pixmap(QSize(200, 200), 1.0).size(), QSize(100, 50));
}

TEST(FileIcon, AMissingFileIsANullIcon) {
    testing::TemporaryFolder folder;
    const auto icon =
        iconReadWhenDrawn(QString::fromStdString((folder.path() / "No.png").string()));
    EXPECT_TRUE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().isEmpty());
    EXPECT_TRUE(icon.pixmap(QSize(32, 32), 1.0).isNull());
}

} // namespace
} // namespace veltrane::agent::ui
