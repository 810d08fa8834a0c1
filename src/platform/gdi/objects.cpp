/*
 * Keeps every GDI object in one registry owned by Registry::instance, under a handle whose top
 * four bits hold the object's kind and whose low 28 bits hold a serial counted per kind. The
 * registry's constructor makes the stock brushes, pens, fonts, palette and a 1x1 monochrome bitmap
 * before anything else can be added. Helpers resolve a DC's selected objects, falling back to
 * defaults when a handle is gone, and bitmaps are allocated here, with pixels that may be produced
 * lazily on first use. DeleteObject, GetObjectType, GetObject and GetStockObject answer from the
 * registry.
 */
#include "platform/gdi/objects.h"

#include <sys/mman.h>

#include <cstring>
#include <iterator>
#include <mutex>

namespace gdi {

namespace detail {

namespace {

// Stock pens are one pixel wide; the stock flag makes DeleteObject report success without erasing
// them.
std::unique_ptr<Pen> stockPen(UINT style, COLORREF color) {
    auto p = std::make_unique<Pen>();
    p->log = {style, {1, 0}, color};
    p->stock = true;
    return p;
}

std::unique_ptr<Brush> stockBrush(UINT style, COLORREF color) {
    auto b = std::make_unique<Brush>();
    b->log = {style, color, 0};
    b->stock = true;
    return b;
}

// The 20 static colours of the system palette: ten dark and light ones at each end.
std::unique_ptr<Palette> makeDefaultPalette() {
    static const BYTE rgb[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    // The same twenty colours are stored twice: entries in red, green, blue order and colors with
    // red and blue swapped.
    auto p = std::make_unique<Palette>();
    for (const auto& c : rgb) {
        p->entries.push_back({c[0], c[1], c[2], 0});
        p->colors.push_back({c[2], c[1], c[0], 0});
    }
    p->stock = true;
    return p;
}

// The stock fonts: the platform's system font and its relatives, all a 16-pixel cell of
// the sans-serif face (monospaced ones of the mono face).
std::unique_ptr<Font> stockFont(const char16_t* face, LONG weight) {
    auto f = std::make_unique<Font>();
    f->log.lfHeight = 16;
    f->log.lfWeight = weight;
    // Copies at most 31 code units, stopping at the face's terminator, so index 31 of lfFaceName
    // is never written here.
    for (int i = 0; i < 31 && face[i]; ++i) f->log.lfFaceName[i] = face[i];
    f->stock = true;
    return f;
}

// What dcPen returns when the DC's pen handle no longer names a Pen.
const LOGPEN kDefaultPen{PS_SOLID, {1, 0}, RGB(0, 0, 0)};
const Brush& defaultBrush() {
    // Built once, on the first call; it is not in the registry, so no handle refers to it.
    static const Brush brush = [] {
        Brush b;
        b.log = {BS_SOLID, RGB(255, 255, 255), 0};
        return b;
    }();
    return brush;
}

}  // namespace

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

// stock_ is indexed by the GetStockObject constants; the three fixed fonts are three distinct
// objects with three handles. The monochrome bitmap gets a handle kept apart, in stockBitmap_,
// rather than a stock_ slot.
Registry::Registry() {
    stock_[WHITE_BRUSH] = add(stockBrush(BS_SOLID, RGB(255, 255, 255)), OBJ_BRUSH);
    stock_[LTGRAY_BRUSH] = add(stockBrush(BS_SOLID, RGB(192, 192, 192)), OBJ_BRUSH);
    stock_[GRAY_BRUSH] = add(stockBrush(BS_SOLID, RGB(128, 128, 128)), OBJ_BRUSH);
    stock_[DKGRAY_BRUSH] = add(stockBrush(BS_SOLID, RGB(64, 64, 64)), OBJ_BRUSH);
    stock_[BLACK_BRUSH] = add(stockBrush(BS_SOLID, RGB(0, 0, 0)), OBJ_BRUSH);
    stock_[NULL_BRUSH] = add(stockBrush(BS_NULL, 0), OBJ_BRUSH);
    stock_[WHITE_PEN] = add(stockPen(PS_SOLID, RGB(255, 255, 255)), OBJ_PEN);
    stock_[BLACK_PEN] = add(stockPen(PS_SOLID, RGB(0, 0, 0)), OBJ_PEN);
    stock_[NULL_PEN] = add(stockPen(PS_NULL, 0), OBJ_PEN);
    for (int which : {OEM_FIXED_FONT, ANSI_FIXED_FONT, SYSTEM_FIXED_FONT})
        stock_[which] = add(stockFont(u"Courier New", FW_NORMAL), OBJ_FONT);
    stock_[ANSI_VAR_FONT] = add(stockFont(u"Arial", FW_NORMAL), OBJ_FONT);
    stock_[SYSTEM_FONT] = add(stockFont(u"Arial", FW_BOLD), OBJ_FONT);
    stock_[DEVICE_DEFAULT_FONT] = add(stockFont(u"Arial", FW_NORMAL), OBJ_FONT);
    stock_[DEFAULT_GUI_FONT] = add(stockFont(u"Arial", FW_NORMAL), OBJ_FONT);
    auto mono = makeBitmap(1, 1, 1, 2, true);
    mono->stock = true;
    stockBitmap_ = add(std::move(mono), OBJ_BITMAP);
    stock_[DEFAULT_PALETTE] = add(makeDefaultPalette(), OBJ_PAL);
}

HGDIOBJ Registry::add(std::unique_ptr<Object> object, DWORD kind) {
    // The kind must fit the four bits above the serial, so 0 and anything above 15 are refused,
    // and a refused object is destroyed with its unique_ptr.
    if (!object || kind == 0 || kind > 15) return 0;
    object->kind = kind;
    constexpr uint32_t kSerialMask = (1u << 28) - 1;
    // After a wrap the counter skips serials still in use.
    for (uint32_t tries = 0; tries <= kSerialMask; ++tries) {
        uint32_t& next = nextSerial_[kind];
        next = (next + 1) & kSerialMask;
        if (next == 0) continue;
        const uint32_t handle = (kind << 28) | next;
        if (objects_.count(handle)) continue;
        objects_.emplace(handle, std::move(object));
        return handle;
    }
    return 0;
}

Object* Registry::find(HGDIOBJ handle) {
    // No stored handle is 0, since every kind is at least 1.
    if (handle == 0) return nullptr;
    const auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
}

// The map owns each object, so erasing destroys it.
bool Registry::erase(HGDIOBJ handle) { return objects_.erase(handle) != 0; }

HGDIOBJ Registry::stock(int which) const {
    // Indices outside stock_ give 0, as for an unknown constant.
    return which >= 0 && which < int(std::size(stock_)) ? stock_[which] : 0;
}

// Null when no bitmap is selected or its handle no longer names a Bitmap.
Bitmap* dcBitmap(const Dc& dc) { return dc.bitmap ? registry().get<Bitmap>(dc.bitmap) : nullptr; }

Surface* dcSurface(const Dc& dc) {
    Bitmap* b = dcBitmap(dc);
    return b ? &b->surface : nullptr;
}

const LOGPEN& dcPen(const Dc& dc) {
    const Pen* p = registry().get<Pen>(dc.pen);
    return p ? p->log : kDefaultPen;
}

const Brush& dcBrush(const Dc& dc) {
    const Brush* b = registry().get<Brush>(dc.brush);
    return b ? *b : defaultBrush();
}

const LOGFONTW& dcFont(const Dc& dc) {
    const Font* f = registry().get<Font>(dc.font);
    // Falls back to the stock system font, which the registry's constructor always adds.
    if (!f) f = registry().get<Font>(registry().stock(SYSTEM_FONT));
    return f->log;
}

namespace {

// A large bitmap is touched page by page when it is first drawn; on a virtual machine each
// fault of a 4 KB page costs microseconds, so a 48 MB canvas made per call spends most of
// its time faulting. Asking for 2 MB pages over the aligned middle of the block takes that
// to a few faults; the kernel may refuse, which changes nothing else.
void adviseHugePages(void* memory, int64_t bytes) {
    // With a block of 6 MB at 0x7f0000100000, start rounds up to 0x7f0000200000 and end down to
    // 0x7f0000600000, so 4 MB are advised. Blocks under 4 MB are left alone.
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    if (bytes < int64_t(2 * kHugePage)) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + uintptr_t(bytes)) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

std::unique_ptr<Bitmap> makeBitmap(int width, int height, int bpp, int alignBytes, bool topDown, bool zeroed) {
    if (width <= 0 || height <= 0) return nullptr;
    const int64_t stride = rowBytes(width, bpp, alignBytes);
    // Dividing before multiplying keeps stride * height from overflowing when one of them is huge.
    if (stride > kMaxImageBytes / height) return nullptr;
    const int64_t bytes = stride * height;
    if (bytes > kMaxImageBytes) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    // calloc leaves large blocks to the kernel's zero pages: cheap for big bitmaps. Memory
    // the heap kept from a freed picture, though, it clears, which one about to be
    // written whole need not pay for.
    bitmap->memory.reset(static_cast<uint8_t*>(zeroed ? std::calloc(size_t(bytes), 1) : std::malloc(size_t(bytes))));
    if (!bitmap->memory) return nullptr;
    adviseHugePages(bitmap->memory.get(), bytes);
    Surface& s = bitmap->surface;
    s.width = width;
    s.height = height;
    s.bpp = bpp;
    s.stride = stride;
    attachMemory(s, bitmap->memory.get(), topDown);
    // A 1 bpp surface starts with a black-and-white colour table; copyBitmap replaces it with the
    // source's.
    if (bpp == 1) s.colors = blackWhiteTable();
    updateMono(s);
    return bitmap;
}

std::unique_ptr<Bitmap> copyBitmap(const Bitmap& source) {
    const Surface& s = source.surface;
    const bool topDown = s.top == s.base;
    // The copy's row alignment is recovered from the stride: 4 when the stride equals the
    // 4-byte-aligned row length, otherwise 2. A top-down source is one whose top row is at its
    // base.
    const int align = rowBytes(s.width, s.bpp, 4) == s.stride ? 4 : 2;
    auto copy = makeBitmap(s.width, s.height, s.bpp, align, topDown);
    if (!copy) return nullptr;
    std::memcpy(copy->memory.get(), s.base, size_t(s.stride) * size_t(s.height));
    copy->surface.colors = s.colors;
    copy->surface.masks = s.masks;
    copy->surface.mono = s.mono;
    copy->dibSection = source.dibSection;
    copy->header = source.header;
    std::memcpy(copy->bitfields, source.bitfields, sizeof(copy->bitfields));
    return copy;
}

void makePendingPixels(Bitmap& bitmap) {
    int state = Bitmap::kPixelsPending;
    // Moves pending to making for exactly one caller, which then runs the producer. A bitmap
    // already made fails the exchange and leaves the wait loop at once.
    if (!bitmap.pixels.compare_exchange_strong(state, Bitmap::kPixelsMaking, std::memory_order_acquire)) {
        // A maker that uses its own bitmap sees it as far as it is made; anyone else waits.
        if (state == Bitmap::kPixelsMaking && bitmap.pixelMaker.load() == std::this_thread::get_id()) return;
        // Waiters sleep on the atomic until the state is no longer making; the acquire load lets
        // them see the pixels written before the release store.
        while ((state = bitmap.pixels.load(std::memory_order_acquire)) == Bitmap::kPixelsMaking)
            bitmap.pixels.wait(state, std::memory_order_acquire);
        return;
    }
    bitmap.pixelMaker.store(std::this_thread::get_id());
    // The producer is moved out and cleared, so it runs at most once and frees what it captured.
    const std::function<void(void*)> produce = std::move(bitmap.producePixels);
    bitmap.producePixels = nullptr;
    try {
        produce(bitmap.memory.get());
    } catch (...) {
        // Nothing is thrown through a gdi call: a maker that gave up leaves black pixels,
        // never memory as it came.
        std::memset(bitmap.memory.get(), 0, size_t(bitmap.surface.stride) * size_t(bitmap.surface.height));
    }
    // The release store publishes the pixels; notify_all wakes every thread blocked in the wait
    // loop.
    bitmap.pixels.store(Bitmap::kPixelsMade, std::memory_order_release);
    bitmap.pixels.notify_all();
}

size_t liveObjectCount() { return registry().size(); }

}  // namespace detail

using namespace detail;

BOOL DeleteObject(HGDIOBJ object) {
    Object* o = registry().find(object);
    // DCs, icons and metafiles are not deleted through this call.
    if (!o || Dc::accepts(o->kind) || Icon::accepts(o->kind) || Metafile::accepts(o->kind))
        return FALSE;
    if (o->stock) return TRUE;
    // A bitmap selected into a DC stays alive until it is deselected.
    if (auto* b = registry().peek<Bitmap>(object); b && b->selectedIn) return FALSE;
    return registry().erase(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
    const Object* o = registry().find(object);
    // Icons are stored in the registry but report no object type.
    return o && !Icon::accepts(o->kind) ? o->kind : 0;
}

int GetObject(HGDIOBJ object, int size, void* out) {
    Object* o = registry().find(object);
    if (!o) return 0;
    // Checks run bitmap, pen, palette, font, brush; any other kind gives 0. With a null out each
    // branch returns the size it would write, and a size too small for it gives 0.
    if (auto* b = registry().get<Bitmap>(object)) {
        const int full = b->dibSection ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
        if (!out) return full;
        if (size < int(sizeof(BITMAP))) return 0;
        const Surface& s = b->surface;
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = s.width;
        ds.dsBm.bmHeight = s.height;
        ds.dsBm.bmWidthBytes = LONG(s.stride);
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = WORD(s.bpp);
        ds.dsBm.bmBits = b->dibSection ? s.base : nullptr;
        // The full DIBSECTION is written only for a DIB section and a buffer large enough for it;
        // otherwise only the BITMAP part, whose bmBits is null unless the bitmap is a DIB section.
        if (b->dibSection && size >= int(sizeof(DIBSECTION))) {
            ds.dsBmih = b->header;
            // biSizeImage is recomputed from the stride and height, whatever the stored header
            // held.
            ds.dsBmih.biSizeImage = DWORD(s.stride * s.height);
            std::memcpy(ds.dsBitfields, b->bitfields, sizeof(ds.dsBitfields));
            std::memcpy(out, &ds, sizeof(DIBSECTION));
            return int(sizeof(DIBSECTION));
        }
        std::memcpy(out, &ds.dsBm, sizeof(BITMAP));
        return int(sizeof(BITMAP));
    }
    if (auto* p = registry().get<Pen>(object)) {
        if (!out) return int(sizeof(LOGPEN));
        if (size < int(sizeof(LOGPEN))) return 0;
        std::memcpy(out, &p->log, sizeof(LOGPEN));
        return int(sizeof(LOGPEN));
    }
    if (auto* pal = registry().get<Palette>(object)) {
        // For a palette only the count of its entries is written, as a WORD.
        if (!out) return int(sizeof(WORD));
        if (size < int(sizeof(WORD))) return 0;
        const WORD count = WORD(pal->entries.size());
        std::memcpy(out, &count, sizeof(WORD));
        return int(sizeof(WORD));
    }
    if (auto* f = registry().get<Font>(object)) {
        if (!out) return int(sizeof(LOGFONTW));
        if (size < int(sizeof(LOGFONTW))) return 0;
        std::memcpy(out, &f->log, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    if (auto* br = registry().get<Brush>(object)) {
        if (!out) return int(sizeof(LOGBRUSH));
        if (size < int(sizeof(LOGBRUSH))) return 0;
        std::memcpy(out, &br->log, sizeof(LOGBRUSH));
        return int(sizeof(LOGBRUSH));
    }
    return 0;
}

HGDIOBJ GetStockObject(int which) { return registry().stock(which); }

// Returns TRUE and does nothing else.
BOOL GdiFlush() { return TRUE; }

}  // namespace gdi
