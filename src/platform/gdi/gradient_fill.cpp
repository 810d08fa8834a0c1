// GradientFill: rectangles shaded along one axis and triangles shaded between their
// corners, in exact integer arithmetic on the 16-bit channels, so that the rounding (down)
// is the same on every machine and matches the reference renderer pixel for pixel.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/division.h"
#include "platform/gdi/objects.h"

namespace gdi {

using namespace detail;

namespace {

// The 16-bit channels of a vertex, red, green, blue.
struct Channels {
    int64_t c[3];
};

Channels channelsOf(const TRIVERTEX& v) { return {{v.Red, v.Green, v.Blue}}; }

// 16-bit channels to a destination raw pixel: their top bytes, alpha 0.
class ColourWriter {
public:
    ColourWriter(Surface& s, const Clip& clip)
        : match_(s), writer_(s, clip.covers(0, 0, s.width, s.height) ? nullptr : &clip) {}

    uint32_t raw(const int64_t (&c)[3]) {
        const auto top = [](int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, 0xFFFF) >> 8); };
        return match_(top(c[0]) << 16 | top(c[1]) << 8 | top(c[2]));
    }
    void write(int y, int x, int n, const uint32_t* row) { writer_.write(y, x, n, row); }

private:
    ColorMatcher match_;
    RowWriter writer_;
};

// Interpolation between two colours at positions a and b: the colour at p.
void between(const Channels& ca, const Channels& cb, int64_t a, int64_t b, int64_t p, int64_t (&out)[3]) {
    for (int k = 0; k < 3; ++k)
        out[k] = int64_t(floorDiv(__int128(ca.c[k]) * (b - p) + __int128(cb.c[k]) * (p - a), b - a));
}

void fillRect(Surface& s, ColourWriter& out, const TRIVERTEX& u, const TRIVERTEX& v, bool vertical) {
    // The vertex nearer the origin on the shading axis gives the starting colour.
    const TRIVERTEX& first = (vertical ? u.y <= v.y : u.x <= v.x) ? u : v;
    const TRIVERTEX& last = &first == &u ? v : u;
    const int64_t l = std::min(u.x, v.x), r = std::max(u.x, v.x);
    const int64_t t = std::min(u.y, v.y), b = std::max(u.y, v.y);
    const int64_t x0 = std::max<int64_t>(l, 0), x1 = std::min<int64_t>(r, s.width);
    const int64_t y0 = std::max<int64_t>(t, 0), y1 = std::min<int64_t>(b, s.height);
    if (x0 >= x1 || y0 >= y1) return;
    const int n = int(x1 - x0);
    const Channels a = channelsOf(first), z = channelsOf(last);
    std::vector<uint32_t> row(static_cast<size_t>(n));
    int64_t c[3];
    if (!vertical)
        for (int i = 0; i < n; ++i) {
            between(a, z, l, r, x0 + i, c);
            row[size_t(i)] = out.raw(c);
        }
    for (int64_t y = y0; y < y1; ++y) {
        if (vertical) {
            between(a, z, t, b, y, c);
            std::fill(row.begin(), row.end(), out.raw(c));
        }
        out.write(int(y), int(x0), n, row.data());
    }
}

// Twice the signed area of (a, b, p): the barycentric weight of the corner opposite a-b.
__int128 cross(const TRIVERTEX& a, const TRIVERTEX& b, int64_t px, int64_t py) {
    return __int128(int64_t{b.x} - a.x) * (py - a.y) - __int128(int64_t{b.y} - a.y) * (px - a.x);
}

// A triangle covers, on each row y it reaches, the pixels from where one edge crosses the
// row to where the other does: [ceil(x left), ceil(x right)). An edge holds the rows from
// its upper end down to, not including, its lower end. So of two triangles that share an
// edge, exactly one draws each pixel on it, and a pixel centre on the outline is drawn
// on the left and top edges and not on the right and bottom ones.
void fillTriangle(Surface& s, ColourWriter& out, const TRIVERTEX& a, const TRIVERTEX& b, const TRIVERTEX& c) {
    const __int128 area = cross(a, b, c.x, c.y);
    if (area == 0) return;
    const TRIVERTEX* corners[3] = {&a, &b, &c};
    const int64_t top = std::max<int64_t>(std::min({a.y, b.y, c.y}), 0);
    const int64_t bottom = std::min<int64_t>(std::max({a.y, b.y, c.y}), s.height);
    const Channels ca = channelsOf(a), cb = channelsOf(b), cc = channelsOf(c);
    std::vector<uint32_t> row;
    for (int64_t y = top; y < bottom; ++y) {
        int64_t x0 = INT64_MAX, x1 = INT64_MIN;
        for (int e = 0; e < 3; ++e) {
            const TRIVERTEX* p = corners[e];
            const TRIVERTEX* q = corners[(e + 1) % 3];
            if (p->y > q->y) std::swap(p, q);
            if (y < p->y || y >= q->y) continue;
            const int64_t dy = int64_t{q->y} - p->y;
            const int64_t x = int64_t(ceilDiv(__int128(p->x) * dy + __int128(y - p->y) * (int64_t{q->x} - p->x), dy));
            x0 = std::min(x0, x), x1 = std::max(x1, x);
        }
        x0 = std::max<int64_t>(x0, 0), x1 = std::min<int64_t>(x1, s.width);
        if (x0 >= x1) continue;
        row.resize(size_t(x1 - x0));
        for (int64_t x = x0; x < x1; ++x) {
            // Each corner weighs as much as the triangle the pixel makes with the other two.
            const __int128 wa = cross(b, c, x, y), wb = cross(c, a, x, y), wc = cross(a, b, x, y);
            int64_t mix[3];
            for (int k = 0; k < 3; ++k)
                mix[k] = int64_t(floorDiv(wa * ca.c[k] + wb * cb.c[k] + wc * cc.c[k], area));
            row[size_t(x - x0)] = out.raw(mix);
        }
        out.write(int(y), int(x0), int(x1 - x0), row.data());
    }
}

}  // namespace

BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG nVertices, const void* mesh, ULONG nMesh,
                  ULONG mode) {
    Dc* d = registry().get<Dc>(dc);
    if (!d || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
    if (nMesh == 0) return TRUE;
    if (!vertices || !mesh) return FALSE;
    const bool triangles = mode == GRADIENT_FILL_TRIANGLE;
    const size_t perMesh = triangles ? 3 : 2;
    // The indices as the caller laid them out (ULONGs, perhaps unaligned); every one is
    // checked before anything is drawn.
    const auto index = [&](size_t m, size_t k) {
        ULONG i;
        std::memcpy(&i, static_cast<const uint8_t*>(mesh) + (m * perMesh + k) * sizeof(ULONG), sizeof(ULONG));
        return i;
    };
    for (size_t m = 0; m < nMesh; ++m)
        for (size_t k = 0; k < perMesh; ++k)
            if (index(m, k) >= nVertices) return FALSE;
    Surface* s = dcSurface(*d);
    if (!s) return TRUE;
    ColourWriter out(*s, d->clip);
    for (size_t m = 0; m < nMesh; ++m) {
        const TRIVERTEX& v0 = vertices[index(m, 0)];
        const TRIVERTEX& v1 = vertices[index(m, 1)];
        if (triangles) fillTriangle(*s, out, v0, v1, vertices[index(m, 2)]);
        else fillRect(*s, out, v0, v1, mode == GRADIENT_FILL_RECT_V);
    }
    return TRUE;
}

}  // namespace gdi
