// The rendered pictures against their manifest, and the picture lookup: caching, misses, icons with
// a highlighted look, scaled copies, names that would leave the picture folder; pictures that
// arrive as bytes.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QFileInfo>
#include <QBuffer>
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <set>
#include <vector>

#include "kit/PictureBytes.h"
#include "kit/Pictures.h"
#include "platform/Resources.h"

using qlgui::Pictures;

namespace {

// One manifest line: the picture's file name and its size in points, taken from the second and
// third fields.
struct ManifestEntry {
    QString name;
    QSizeF points;
};

// Comments are stripped, meaning a # at line start or after whitespace up to the end, and blank
// lines are skipped. Lines with fewer than four fields fail and are skipped. Only the first three
// fields are kept, so "a.png 20 10 x" gives a.png at 20×10 points. If the file cannot open, the
// failure is recorded and the list comes back empty.
std::vector<ManifestEntry> readManifest() {
    QFile file(QStringLiteral(QINGLAN_SOURCE_DIR "/resources/pictures/manifest.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<ManifestEntry> entries;
    QTextStream in(&file);
    static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    while (!in.atEnd()) {
        const QString line = in.readLine().remove(comment).trimmed();
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(spaces);
        EXPECT_GE(fields.size(), 4) << line.toStdString();
        if (fields.size() < 4) continue;
        entries.push_back({fields[0], QSizeF(fields[1].toDouble(), fields[2].toDouble())});
    }
    return entries;
}

// Converts to ARGB32 so every pixel is compared in one format, and reports true only when all
// pixels match the top-left one.
bool isFlat(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != first) return false;
    return true;
}

// Takes the pixel at half the width and height, e.g. (4, 3) for an 8×6 picture, away from the
// black corner writePicture leaves.
QRgb centre(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Writes an 8×6 picture of one colour with a black top-left pixel, so it is never flat. A failed
// save ends only this helper; the calling test goes on.
void writePicture(const QString& path, QColor colour) {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// Points the resource folder at a throw-away folder for one test.
class PictureFolder : public ::testing::Test {
protected:
    // Clearing the cache here keeps pictures loaded from other folders by earlier tests from being
    // served.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("pictures")));
        ql::Resources::setFolder(dir_.path().toStdString());
        Pictures::clearCache();
    }
    // Resetting the folder and the cache again keeps later tests from seeing pictures of this
    // temporary folder, which QTemporaryDir deletes with the fixture.
    void TearDown() override {
        ql::Resources::setFolder({});
        Pictures::clearCache();
    }
    // Where a picture for this screen's pixel ratio is looked up.
    QString picturePath(const QString& name) const {
        // A ratio above 1 uses the pictures folder itself, otherwise its 1x subfolder. For
        // example, at ratio 1, dot.png is looked up in pictures/1x/dot.png.
        return dir_.path() + (Pictures::pixelRatio() > 1 ? "/pictures/" : "/pictures/1x/") + name;
    }

    QTemporaryDir dir_;
};

}  // namespace

// Sizes round differently per rendering. A 20.5×11-point entry must be 41×22 at 2x through toSize,
// and 21×11 at 1x and 62×33 at 3x through ceil. The loaded pixmap carries the screen's ratio and
// lies within half a point of the listed size.
TEST(Pictures, EveryManifestPictureIsBuiltAtOneTwoAndThreePixelsToThePointAndIsNotBlank) {
    Pictures::clearCache();
    const auto entries = readManifest();
    ASSERT_GT(entries.size(), 100u);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name.toStdString());
        // Every rendering is there: two pixels to the point, one and three (rounded up).
        const QString base = QString::fromStdString(Pictures::folder().string());
        EXPECT_EQ(QImage(base + "/" + entry.name).size(), (entry.points * 2).toSize());
        for (int ratio : {1, 3})
            EXPECT_EQ(QImage(base + QStringLiteral("/%1x/").arg(ratio) + entry.name).size(),
                      QSize(int(std::ceil(entry.points.width() * ratio)), int(std::ceil(entry.points.height() * ratio))))
                    << ratio;
        const QPixmap picture = Pictures::pixmap(entry.name);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.devicePixelRatio(), Pictures::pixelRatio());
        EXPECT_NEAR(picture.deviceIndependentSize().width(), entry.points.width(), 0.5);
        EXPECT_NEAR(picture.deviceIndependentSize().height(), entry.points.height(), 0.5);
        EXPECT_FALSE(isFlat(picture.toImage()));
    }
}

// A screen that names a picture the manifest does not list would show nothing in its place.
TEST(Pictures, EveryPictureNamedInTheScreensIsInTheManifest) {
    // Only quoted literals of letters, digits, '_' and '-' ending in .png are found, so names put
    // together at run time go unchecked. named > 0 makes sure the scan saw some names.
    std::set<QString> listed;
    for (const auto& entry : readManifest()) listed.insert(entry.name);
    // The user's own cover picture lives in the Documents folder, not among the pictures.
    const std::set<QString> notPictures = {QStringLiteral("salesImageSmall.png")};

    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_-]+\\.png)\""));
    QDirIterator files(QStringLiteral(QINGLAN_SOURCE_DIR "/src/gui"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    int named = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            ++named;
            if (notPictures.count(name)) continue;
            EXPECT_TRUE(listed.count(name)) << name.toStdString() << " named in " << path.toStdString();
        }
    }
    EXPECT_GT(named, 0);
}

TEST_F(PictureFolder, LoadsOnceAndReportsAMissOnce) {
    writePicture(picturePath(QStringLiteral("dot.png")), Qt::red);

    const QPixmap first = Pictures::pixmap(QStringLiteral("dot.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.devicePixelRatio(), Pictures::pixelRatio());
    // Kept in memory: a later change of the file is not read again.
    writePicture(picturePath(QStringLiteral("dot.png")), Qt::blue);
    EXPECT_EQ(Pictures::pixmap(QStringLiteral("dot.png")).cacheKey(), first.cacheKey());

    // Four failed lookups of one missing name, through pixmap, icon and scaled, must write a
    // single stderr line that names it.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Pictures::pixmap(QStringLiteral("nowhere.png")).isNull());
    EXPECT_TRUE(Pictures::pixmap(QStringLiteral("nowhere.png")).isNull());
    EXPECT_TRUE(Pictures::icon(QStringLiteral("nowhere.png")).isNull());
    EXPECT_TRUE(Pictures::scaled(QStringLiteral("nowhere.png"), QSize(10, 10)).isNull());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("nowhere.png"), std::string::npos) << said;
}

TEST_F(PictureFolder, RefusesNamesThatLeaveThePictureFolder) {
    // A readable picture just outside the folder, where "../" would reach it.
    writePicture(dir_.path() + "/secret.png", Qt::green);
    writePicture(picturePath(QStringLiteral("broken.png")), Qt::green);
    // Cut to 20 bytes, the file no longer decodes. Unlike the refused names, its failure must be
    // reported on stderr by name.
    QFile::resize(picturePath(QStringLiteral("broken.png")), 20);

    testing::internal::CaptureStderr();
    for (const char* name : {"../secret.png", "..", "", "sub/../../secret.png", "..\\secret.png"})
        EXPECT_TRUE(Pictures::pixmap(QString::fromUtf8(name)).isNull()) << name;
    EXPECT_TRUE(Pictures::pixmap(QStringLiteral("broken.png")).isNull());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("broken.png"), std::string::npos) << said;
}

TEST_F(PictureFolder, IconShowsTheHighlightedLookWhenActiveOrSelected) {
    writePicture(picturePath(QStringLiteral("b.png")), Qt::red);
    writePicture(picturePath(QStringLiteral("b_on.png")), Qt::blue);
    // 4×3 points at ratio 2.0 asks for 8×6 pixels, the written size, so the centre is a clean
    // pixel of each colour.
    const QSize points(4, 3);

    // With two names, Active and Selected show the second picture while Normal shows the first.
    // With one name, Active shows that one too.
    const QIcon both = Pictures::icon(QStringLiteral("b.png"), QStringLiteral("b_on.png"));
    EXPECT_EQ(centre(both.pixmap(points, 2.0, QIcon::Normal)), qRgb(255, 0, 0));
    EXPECT_EQ(centre(both.pixmap(points, 2.0, QIcon::Active)), qRgb(0, 0, 255));
    EXPECT_EQ(centre(both.pixmap(points, 2.0, QIcon::Selected)), qRgb(0, 0, 255));

    const QIcon plain = Pictures::icon(QStringLiteral("b.png"));
    EXPECT_EQ(centre(plain.pixmap(points, 2.0, QIcon::Active)), qRgb(255, 0, 0));
}

TEST_F(PictureFolder, ScaledStretchesToPoints) {
    writePicture(picturePath(QStringLiteral("bg.png")), Qt::red);

    const QPixmap wide = Pictures::scaled(QStringLiteral("bg.png"), QSize(320, 455));
    // Sizes are in points, so 320×455 at ratio 2 gives 640×910 pixels. A repeated request returns
    // the cached pixmap with the same cacheKey.
    EXPECT_EQ(wide.size(), QSize(320, 455) * Pictures::pixelRatio());
    EXPECT_EQ(wide.devicePixelRatio(), Pictures::pixelRatio());
    EXPECT_EQ(wide.deviceIndependentSize(), QSizeF(320, 455));
    EXPECT_EQ(Pictures::scaled(QStringLiteral("bg.png"), QSize(320, 455)).cacheKey(), wide.cacheKey());
    // At its own size it is the picture itself.
    EXPECT_EQ(Pictures::scaled(QStringLiteral("bg.png"), QSize(8, 6) / Pictures::pixelRatio()).cacheKey(),
              Pictures::pixmap(QStringLiteral("bg.png")).cacheKey());
    // A zero dimension yields a null pixmap.
    EXPECT_TRUE(Pictures::scaled(QStringLiteral("bg.png"), QSize(0, 10)).isNull());
}

TEST_F(PictureFolder, PrefetchedPicturesAreTheSameAsLoadedOnes) {
    writePicture(picturePath(QStringLiteral("early.png")), Qt::blue);
    // Prefetch takes names that leave the folder or do not exist along with good ones. Afterwards
    // the good one loads with its colour at (1, 1), clear of the black corner, and the absent one
    // stays null.
    Pictures::prefetch({QStringLiteral("early.png"), QStringLiteral("../escape.png"), QStringLiteral("absent.png")});
    const QPixmap early = Pictures::pixmap(QStringLiteral("early.png"));
    ASSERT_FALSE(early.isNull());
    EXPECT_EQ(early.toImage().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(early.devicePixelRatio(), Pictures::pixelRatio());
    EXPECT_TRUE(Pictures::pixmap(QStringLiteral("absent.png")).isNull());
}

namespace {

// Encodes into memory. std::string keeps the embedded zero bytes, and a failed save gives an empty
// string.
std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

}  // namespace

// Red is checked as above 200 rather than exactly 255 because JPEG is lossy. An invalid expected
// size marks inputs that must decode to a null image.
TEST(PictureBytes, EachFormatDecodesAndWhatIsNoPictureDoesNot) {
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string png = encoded(red, "PNG");
    // A red 1 × 1 GIF, which Qt reads but cannot write.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35);
    const struct {
        const char* what;
        std::string bytes;
        QSize size;  // invalid: no picture
    } cases[] = {
        {"PNG", png, {3, 2}},
        {"JPEG", encoded(red, "JPEG"), {3, 2}},
        {"GIF", gif, {1, 1}},
        {"BMP, told by the reader's guess", encoded(red, "BMP"), {3, 2}},
        {"an error page", "<html><body>502 Bad Gateway</body></html>", {}},
        {"a PNG cut short", png.substr(0, 30), {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        const QImage image = qlgui::decodePicture(c.bytes);
        if (!c.size.isValid()) {
            EXPECT_TRUE(image.isNull()) << c.what;
            continue;
        }
        EXPECT_EQ(image.size(), c.size) << c.what;
        EXPECT_GT(QColor(image.pixel(0, 0)).red(), 200) << c.what;
    }
}
