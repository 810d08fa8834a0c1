// Pen scripts drawn by us and by the reference renderer (tests/fixtures/pens, rendered by
// its make-references.sh). The renderers rasterise edges differently: the reference rounds
// an outline's vertices to whole pixels and draws discs in boxes of whole pixels, so slanted
// edges and round caps may move by a pixel. Every pixel where the two differ must therefore
// lie on an edge of one of them (within a pixel of one drawn the other way), and the
// differences stay a small share of the ink; a missing cap, join or dash, or one of the
// wrong length by more than a pixel, breaks that.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/geometric_pen.h"
#include "canvas.h"

namespace gdi::test {
namespace {

std::string fixture(const std::string& name) { return std::string(QM_FIXTURES_DIR) + "/pens/" + name; }

// Runs a script (see the fixtures' README) on a white canvas.
std::unique_ptr<Canvas> drawScript(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    int width = 0, height = 0;
    in >> word >> width >> height;
    auto c = std::make_unique<Canvas>(width, height, 32);
    c->fill(0xFFFFFFFF);
    GeometricPen pen;
    while (in >> word) {
        if (word == "pen") {
            UINT style = 0, colour = 0, count = 0;
            double penWidth = 0;
            in >> std::hex >> style >> std::dec >> penWidth >> std::hex >> colour >> std::dec >> count;
            std::vector<double> entries(count);
            for (double& e : entries) in >> e;
            if ((style & PS_TYPE_MASK) == PS_COSMETIC)
                for (double& e : entries) e *= kCosmeticStyleUnit;
            const double limit = pen.miterLimit;
            pen = GeometricPenFromStyle(style, penWidth, colour, entries);
            pen.miterLimit = limit;
        } else if (word == "miter") {
            in >> pen.miterLimit;
        } else if (word == "rop2") {
            int mode = 0;
            in >> mode;
            SetROP2(c->dc(), mode);
        } else {
            size_t count = 0;
            in >> count;
            Figure f(count);
            for (PointD& p : f) in >> p.x >> p.y;
            EXPECT_TRUE(StrokeFiguresGeometric(c->dc(), {f}, word == "polygon", pen));
        }
    }
    return c;
}

TEST(GeometricPenReference, StrokesLieWhereTheReferenceDrawsThem) {
    for (const char* name : {"caps", "joins", "dashes", "userstyles", "closed"}) {
        SCOPED_TRACE(name);
        const QImage reference = QImage(QString::fromStdString(fixture(std::string(name) + ".png"))).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull());
        const std::unique_ptr<Canvas> ours = drawScript(fixture(std::string(name) + ".txt"));
        ASSERT_EQ(ours->width(), reference.width());
        ASSERT_EQ(ours->height(), reference.height());
        const int w = ours->width(), h = ours->height();
        const auto theirs = [&](int x, int y) { return (reference.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; };
        const auto mine = [&](int x, int y) { return (ours->at(x, y) & 0xFFFFFF) != 0xFFFFFF; };
        // Whether `image` has a pixel inked as `inked` within one pixel of (x, y).
        const auto nearby = [&](const auto& image, int x, int y, bool inked) {
            for (int v = std::max(0, y - 1); v <= std::min(h - 1, y + 1); ++v)
                for (int u = std::max(0, x - 1); u <= std::min(w - 1, x + 1); ++u)
                    if (image(u, v) == inked) return true;
            return false;
        };
        int ink = 0, differ = 0, unexplained = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ink += theirs(x, y);
                if (mine(x, y) == theirs(x, y)) continue;
                ++differ;
                if (!nearby(theirs, x, y, mine(x, y)) && !nearby(mine, x, y, theirs(x, y))) {
                    ++unexplained;
                    ADD_FAILURE() << "away from any edge: " << x << "," << y;
                }
            }
        EXPECT_EQ(unexplained, 0);
        EXPECT_LT(differ, ink / 10) << differ << " of " << ink;
    }
}

}  // namespace
}  // namespace gdi::test
