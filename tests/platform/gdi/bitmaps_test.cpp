// Bitmaps whose pixels are made when they are first needed.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "canvas.h"
#include "platform/gdi/gdi.h"

using namespace gdi;
using namespace gdi::test;

namespace {

// Every made pixel gets this value, so a use that returns it saw made pixels and not the section's
// unmade contents.
constexpr uint32_t kMade = 0x00123456;

// A 4x4 32-bpp DIB section whose pixels are made (all kMade) on first use, counting the runs.
struct DeferredDib {
    HBITMAP bitmap = 0;
    // Shared so the producer lambda holds its own copy of the counter; the deletion test watches
    // that copy through a weak_ptr.
    std::shared_ptr<int> runs = std::make_shared<int>(0);

    DeferredDib() {
        // A negative height makes the DIB top-down, so row y starts at index 4 * y and index 5 is
        // pixel (1, 1).
        const BITMAPINFO info = dibInfo(4, -4, 32);
        // The lambda captures runs by value, so the count stays alive for as long as the bitmap
        // keeps its producer.
        bitmap = CreateDeferredDIBSection(&info, nullptr, [runs = runs](void* pixels) {
            ++*runs;
            for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(pixels)[i] = kMade;
        });
        EXPECT_NE(bitmap, 0u);
    }
    ~DeferredDib() { DeleteObject(bitmap); }
};

}  // namespace

TEST(DeferredPixels, AreMadeOnceBeforeTheFirstUseThatSeesOrChangesThem) {
    struct Use {
        const char* name;
        std::function<uint32_t(HBITMAP)> use;  // what the use saw of pixel (1, 1)
    };
    const Use uses[] = {
        {"GetObject's bits", [](HBITMAP b) {
             DIBSECTION ds{};
             GetObject(b, sizeof ds, &ds);
             return static_cast<const uint32_t*>(ds.dsBm.bmBits)[5];
         }},
        {"GetDIBits", [](HBITMAP b) {
             uint32_t rows[16] = {};
             // The same top-down 32-bpp layout is asked for, so rows[5] is again pixel (1, 1).
             BITMAPINFO info = dibInfo(4, -4, 32);
             const HDC dc = CreateCompatibleDC(0);
             GetDIBits(dc, b, 0, 4, rows, &info, DIB_RGB_COLORS);
             DeleteDC(dc);
             return rows[5];
         }},
        {"BitBlt from it", [](HBITMAP b) {
             Canvas target(4, 4, 32);
             const HDC dc = CreateCompatibleDC(0);
             const HGDIOBJ old = SelectObject(dc, b);
             BitBlt(target.dc(), 0, 0, 4, 4, dc, 0, 0, SRCCOPY);
             SelectObject(dc, old);
             DeleteDC(dc);
             return getPixel(target.row(1), 32, 1);
         }},
        {"drawing onto it", [](HBITMAP b) {
             const HDC dc = CreateCompatibleDC(0);
             const HGDIOBJ old = SelectObject(dc, b);
             const RECT corner{0, 0, 1, 1};
             // Filling only pixel (0, 0) black lets the check below tell the order apart: had the
             // pixels been made after the fill, (0, 0) would read kMade and the use returns
             // 0xFFFFFFFF.
             FillRect(dc, &corner, HBRUSH(GetStockObject(BLACK_BRUSH)));
             SelectObject(dc, old);
             DeleteDC(dc);
             DIBSECTION ds{};
             GetObject(b, sizeof ds, &ds);
             const auto* px = static_cast<const uint32_t*>(ds.dsBm.bmBits);
             return px[0] == 0 ? px[5] : 0xFFFFFFFFu;  // the fill landed on made pixels
         }},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        DeferredDib dib;
        // Each use must run the producer exactly once; a second use afterwards must not run it
        // again, and the bitmap stops reporting deferred pixels once they are made.
        EXPECT_TRUE(BitmapPixelsDeferred(dib.bitmap));
        EXPECT_EQ(u.use(dib.bitmap), kMade);
        EXPECT_EQ(*dib.runs, 1);
        EXPECT_FALSE(BitmapPixelsDeferred(dib.bitmap));
        u.use(dib.bitmap);
        EXPECT_EQ(*dib.runs, 1) << "made again";
    }
}

// Making one bitmap's pixels (a whole photo's decode, say) keeps no other bitmap waiting.
TEST(DeferredPixels, MakingOneBitmapsPixelsKeepsNoOtherWaiting) {
    std::promise<void> started, otherMade;
    std::future<void> otherMadeSeen = otherMade.get_future();
    bool sawOther = false;
    const BITMAPINFO info = dibInfo(4, -4, 32);
    // The slow producer signals that it has started, then waits up to ten seconds; sawOther ends
    // true only if the quick bitmap was made while this one was still being made.
    const HBITMAP slow = CreateDeferredDIBSection(&info, nullptr, [&](void* pixels) {
        started.set_value();
        sawOther = otherMadeSeen.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        std::memset(pixels, 0, 64);
    });
    DeferredDib quick;
    // GetObject on the slow bitmap starts its producer on this second thread.
    std::thread maker([&] {
        DIBSECTION ds{};
        GetObject(slow, sizeof ds, &ds);
    });
    // Waiting here makes the quick bitmap's first use overlap the slow production.
    started.get_future().wait();
    DIBSECTION ds{};
    GetObject(quick.bitmap, sizeof ds, &ds);
    EXPECT_EQ(static_cast<const uint32_t*>(ds.dsBm.bmBits)[0], kMade);
    // If the quick GetObject had waited behind the slow producer, this line would run only after
    // the ten-second timeout and sawOther would be false.
    otherMade.set_value();
    maker.join();
    EXPECT_TRUE(sawOther);
    DeleteObject(slow);
}

TEST(DeferredPixels, AskingTheTypeSelectingAndDeletingMakeNothing) {
    DeferredDib dib;
    EXPECT_EQ(GetObjectType(dib.bitmap), DWORD(OBJ_BITMAP));
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, dib.bitmap);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(*dib.runs, 0);
    // Once the struct's own pointer is reset, only the producer's copy keeps the counter alive, so
    // its expiry shows that DeleteObject released the producer.
    const std::weak_ptr<int> producer = dib.runs;
    dib.runs.reset();
    EXPECT_TRUE(DeleteObject(dib.bitmap));
    // The destructor then passes 0 to DeleteObject instead of the deleted handle.
    dib.bitmap = 0;
    EXPECT_TRUE(producer.expired()) << "the producer outlived its bitmap";
}

TEST(DeferredPixels, NeedAMakerAndABitmapTheDibRulesAllow) {
    const BITMAPINFO good = dibInfo(4, 4, 32), empty = dibInfo(0, 4, 32);
    // bits starts non-null so the next check shows that a refused call writes null through it.
    void* bits = &bits;
    EXPECT_EQ(CreateDeferredDIBSection(&good, &bits, nullptr), 0u);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(CreateDeferredDIBSection(&empty, nullptr, [](void*) {}), 0u);
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_FALSE(BitmapPixelsDeferred(pen));
    EXPECT_FALSE(BitmapPixelsDeferred(0));
    DeleteObject(pen);
}

// A filled DIB section starts as a solid brush paints a cleared one, in every pixel and
// row; colours that are not plain RGB values and other formats are left to the brush.
TEST(FilledDibSection, StartsAsASolidBrushPaintsIt) {
    for (const BITMAPINFO& info : {dibInfo(5, -3, 32), dibInfo(7, 2, 32)}) {
        // The first layout is top-down 5x3, the second bottom-up 7x2; abs gives the row count for
        // both.
        const int width = info.bmiHeader.biWidth, height = std::abs(info.bmiHeader.biHeight);
        for (const COLORREF color : {RGB(0x12, 0x34, 0x56), RGB(255, 255, 255), RGB(0, 0, 0)}) {
            void* filled = nullptr;
            void* painted = nullptr;
            const HBITMAP a = CreateFilledDIBSection(&info, &filled, color);
            const HBITMAP b = CreateDIBSection(0, &info, DIB_RGB_COLORS, &painted, nullptr, 0);
            ASSERT_TRUE(a && b && filled && painted);
            HDC dc = CreateCompatibleDC(0);
            const HGDIOBJ old = SelectObject(dc, b);
            const RECT all{0, 0, width, height};
            const HBRUSH brush = CreateSolidBrush(color);
            FillRect(dc, &all, brush);
            // At 32 bpp a row has no padding, so width * height * 4 bytes cover the whole image.
            EXPECT_EQ(std::memcmp(filled, painted, size_t(width) * height * 4), 0) << std::hex << color;
            DeleteObject(brush);
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(a);
            DeleteObject(b);
        }
    }
    const BITMAPINFO rgb = dibInfo(4, 4, 32), threeBytes = dibInfo(4, 4, 24);
    void* bits = &bits;
    // The nonzero high byte makes this colour not a plain RGB value, so creation fails and bits is
    // set to null.
    EXPECT_EQ(CreateFilledDIBSection(&rgb, &bits, 0x01000003), 0u);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(CreateFilledDIBSection(&threeBytes, nullptr, RGB(1, 2, 3)), 0u);
}
