// The libEMF drawings of the metafile corpus: a Linux program drawing through libEMF's
// stand-in for the system's drawing calls, as a ported application does (charts with axes
// and legends, pens and hatched brushes, text in several faces and angles, paths, mapping
// modes, world transforms and bitmaps), each written as <drawing>.libemf.emf.
//
// Build: g++ -O2 -o draw_libemf draw_libemf.cpp -lEMF   Run: draw_libemf OUT_DIR
#include <libEMF/emf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Callers mostly index this palette modulo 8, so it cycles after eight entries.
const COLORREF kColours[] = {RGB(78, 121, 167), RGB(242, 142, 43), RGB(225, 87, 89), RGB(118, 183, 178),
                             RGB(89, 161, 79),  RGB(237, 201, 72), RGB(176, 122, 161), RGB(156, 117, 95)};

// main sets this once, before any call to record, which builds every output path from it.
std::string g_folder;

// A metafile of the size in hundredths of a millimetre, or of the size libEMF finds from
// what is drawn when none is given; the drawing draws in its own units.
template <typename Draw>
void record(const char* name, int width, int height, Draw draw) {
    const std::string path = g_folder + "/" + name + ".libemf.emf";
    RECT frame{0, 0, width, height};
    // A zero width passes a null frame, so libEMF works out the bounds from the drawing. Only
    // width is tested, not height. The description is the double-NUL-ended pair of strings that
    // CreateEnhMetaFile takes.
    HDC dc = CreateEnhMetaFileA(0, path.c_str(), width ? &frame : nullptr, "Quillmere\0libEMF drawing\0");
    if (!dc) {
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
        return;
    }
    draw(dc);
    // CloseEnhMetaFile finishes the file on disk. Deleting the returned handle frees only the
    // handle, not the file.
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

HFONT font(const char* face, int height, int escapement = 0, int weight = FW_NORMAL, bool italic = false,
           bool underline = false) {
    // Escapement and orientation get the same value, in tenths of a degree, so each glyph turns
    // with the line. For example, 450 is 45°. A width of 0 lets the font mapper choose it.
    return CreateFontA(height, 0, escapement, escapement, weight, italic, underline, false, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// The length comes from strlen, so each string must be NUL-ended and can hold no embedded NUL.
void text(HDC dc, int x, int y, const char* s) { TextOutA(dc, x, y, s, int(std::strlen(s))); }

// Selects the object and deletes the one it replaces, as tidy applications do.
void swap(HDC dc, HGDIOBJ object) {
    // The previous object is deleted unless it is one of the five stock objects listed, which
    // include the pen, brush and font a new DC starts with. Every object passed in stays selected
    // until the next swap of its kind replaces it.
    HGDIOBJ old = SelectObject(dc, object);
    if (old && old != GetStockObject(BLACK_PEN) && old != GetStockObject(WHITE_BRUSH) &&
        old != GetStockObject(SYSTEM_FONT) && old != GetStockObject(NULL_BRUSH) && old != GetStockObject(NULL_PEN))
        DeleteObject(old);
}

void rect(HDC dc, int l, int t, int r, int b, COLORREF fill) {
    swap(dc, CreateSolidBrush(fill));
    Rectangle(dc, l, t, r, b);
}

// Tick i sits at bottom − (bottom − top)·i/ticks and is labelled high·i/ticks. For example,
// barChart's axes(50, 40, 300, 240, 5, 500) puts tick 1 at y = 200 with label 100. The gridline at
// i = 0 is skipped because the frame's bottom edge lies there. Labels are right-aligned 6 units
// left of the axis, with their baseline 4 below the gridline.
void axes(HDC dc, int left, int top, int right, int bottom, int ticks, int high) {
    LOGBRUSH grey{BS_SOLID, RGB(180, 180, 180), 0};
    swap(dc, ExtCreatePen(PS_COSMETIC | PS_DOT, 1, &grey, 0, nullptr));
    swap(dc, font("Arial", 12));
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    for (int i = 0; i <= ticks; ++i) {
        const int y = bottom - (bottom - top) * i / ticks;
        if (i) {
            MoveToEx(dc, left, y, nullptr);
            LineTo(dc, right, y);
        }
        char label[16];
        std::snprintf(label, sizeof label, "%d", high * i / ticks);
        text(dc, left - 6, y + 4, label);
    }
    // The black frame is drawn after the dotted gridlines, so it lies on top of them.
    swap(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    POINT frame[] = {{left, top}, {left, bottom}, {right, bottom}};
    Polyline(dc, frame, 3);
}

void legend(HDC dc, int x, int y, const std::vector<const char*>& names) {
    swap(dc, CreatePen(PS_SOLID, 1, RGB(60, 60, 60)));
    swap(dc, font("Times New Roman", 13));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (size_t i = 0; i < names.size(); ++i) {
        // Rows are 18 units apart, each with a 12-unit swatch outlined by the grey pen. The name
        // starts 6 units to the right of the swatch, one unit above its top.
        rect(dc, x, y + int(i) * 18, x + 12, y + int(i) * 18 + 12, kColours[i % 8]);
        text(dc, x + 18, y + int(i) * 18 - 1, names[i]);
    }
}

void barChart(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    swap(dc, font("Arial", 18, 0, FW_BOLD));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    text(dc, 200, 8, "Pictures added per year");
    axes(dc, 50, 40, 300, 240, 5, 500);
    const int values[] = {220, 340, 410, 180, 460};
    const char* years[] = {"2021", "2022", "2023", "2024", "2025"};
    swap(dc, font("Arial", 12, 450));
    for (int i = 0; i < 5; ++i) {
        swap(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
        // Values 0–500 map onto the 200 units between y = 240 and y = 40. For example, 340 gives
        // 340·200/500 = 136, so the top is at 104. Bars are 36 wide on a 48-unit pitch.
        rect(dc, 60 + i * 48, 240 - values[i] * 200 / 500, 96 + i * 48, 240, kColours[i]);
        // A new font is made on every pass, and swap deletes the one before it. The labels are
        // turned 45° and right-aligned near each bar's middle.
        swap(dc, font("Arial", 12, 450));
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        text(dc, 82 + i * 48, 246, years[i]);
    }
    // The legend starts at x = 310, just right of the axes' end at 300.
    legend(dc, 310, 60, {"Camera", "Scans", "Phone", "Screens", "Other"});
}

void hatches(HDC dc) {
    const int styles[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    SetBkColor(dc, RGB(255, 255, 200));
    // Six shapes sit on a 3×2 grid at a 120-unit pitch. Even i draws an opaque rectangle, whose
    // hatch gaps are filled with the pale yellow background. Odd i draws a transparent ellipse.
    // Pen widths cycle 1, 2, 3.
    for (int i = 0; i < 6; ++i) {
        SetBkMode(dc, i % 2 ? TRANSPARENT : OPAQUE);
        LOGBRUSH hatch{BS_HATCHED, kColours[i], styles[i]};
        swap(dc, CreateBrushIndirect(&hatch));
        swap(dc, CreatePen(PS_SOLID, 1 + i % 3, kColours[(i + 3) % 8]));
        const int x = 20 + (i % 3) * 120, y = 20 + (i / 3) * 120;
        if (i % 2)
            Ellipse(dc, x, y, x + 100, y + 100);
        else
            Rectangle(dc, x, y, x + 100, y + 100);
    }
}

void penStyles(HDC dc) {
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    SetBkColor(dc, RGB(255, 230, 230));
    for (int i = 0; i < 5; ++i) {
        // Odd lines are drawn opaque, so the gaps in their dashes take the pink background colour.
        // Even lines are transparent.
        SetBkMode(dc, i % 2 ? OPAQUE : TRANSPARENT);
        swap(dc, CreatePen(styles[i], 1, kColours[i]));
        MoveToEx(dc, 20, 20 + i * 20, nullptr);
        LineTo(dc, 360, 20 + i * 20);
    }
    const int caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
    const int joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
    for (int i = 0; i < 3; ++i) {
        LOGBRUSH solid{BS_SOLID, kColours[i + 4], 0};
        // The three 12-unit zigzags pair round cap with round join, square cap with bevel join,
        // and flat cap with miter join.
        swap(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | caps[i] | joins[i], 12, &solid, 0, nullptr));
        POINT zigzag[] = {{30 + i * 120, 200}, {60 + i * 120, 140}, {90 + i * 120, 200}, {120 + i * 120, 150}};
        Polyline(dc, zigzag, 4);
    }
    LOGBRUSH dark{BS_SOLID, RGB(40, 40, 120), 0};
    // The four entries alternate dash and gap lengths: 18 on, 6 off, 4 on, 6 off.
    DWORD dashes[] = {18, 6, 4, 6};
    swap(dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 4, &dark, 4, dashes));
    MoveToEx(dc, 20, 240, nullptr);
    LineTo(dc, 360, 240);
    swap(dc, ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND, 6, &dark, 0, nullptr));
    // The arc runs from (280,290) to (120,290), both at the height of the box's centre. Going the
    // default counter-clockwise way with y down, it draws the upper half of the ellipse.
    Arc(dc, 120, 250, 280, 330, 280, 290, 120, 290);
}

void turnedText(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Liberation Sans", "DejaVu Serif",
                           "Arial", "Times New Roman", "Courier New"};
    // Eight fonts turned by i·45° all start at (200,180), giving a star of words. The leading
    // spaces push each word off the shared origin. Odd i is bold, and i = 0, 3, 6 is italic.
    for (int i = 0; i < 8; ++i) {
        swap(dc, font(faces[i], 16, i * 450, i % 2 ? FW_BOLD : FW_NORMAL, i % 3 == 0));
        SetTextColor(dc, kColours[i]);
        SetTextAlign(dc, TA_LEFT | TA_BASELINE);
        text(dc, 200, 180, "  Catalogue");
    }
    SetTextColor(dc, RGB(0, 0, 0));
    swap(dc, font("Times New Roman", 20, 0, FW_NORMAL, false, true));
    SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
    // The literal is split after \xf8 so that "b", itself a hex digit, is not read as part of the
    // escape. The high bytes are drawn in the ANSI charset.
    text(dc, 200, 350, "Z\xfcrich, M\xe1laga, \xc6r\xf8sk\xf8" "bing");
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 240, 160));
    swap(dc, font("Courier New", 14));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextCharacterExtra(dc, 3);
    text(dc, 10, 10, "opaque, spaced");
    // The extra spacing is reset so that only that one line is spaced.
    SetTextCharacterExtra(dc, 0);
}

void lineChart(HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    // The window's 1000×1000 maps to 400×300, so one unit is 0.4 across and 0.3 down. The markers'
    // 24×32 units therefore come out about 9.6 square.
    SetWindowExtEx(dc, 1000, 1000, nullptr);  // the chart draws in thousandths of its box
    SetViewportExtEx(dc, 400, 300, nullptr);
    SetBkMode(dc, TRANSPARENT);
    const int series[3][7] = {{100, 250, 300, 520, 610, 700, 820},
                              {700, 600, 650, 420, 380, 300, 250},
                              {200, 150, 350, 330, 480, 520, 560}};
    swap(dc, CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
    POINT frame[] = {{100, 50}, {100, 900}, {950, 900}};
    Polyline(dc, frame, 3);
    for (int s = 0; s < 3; ++s) {
        POINT points[7];
        // Points run from x = 100 to 940, and y = 900 − value. For example, 820 plots at y = 80,
        // near the frame's top at 50.
        for (int i = 0; i < 7; ++i) points[i] = {100 + i * 140, 900 - series[s][i]};
        swap(dc, CreatePen(s == 1 ? PS_DASH : PS_SOLID, s == 1 ? 1 : 6, kColours[s]));
        Polyline(dc, points, 7);
        swap(dc, CreateSolidBrush(kColours[s]));
        for (const POINT& p : points) Ellipse(dc, p.x - 12, p.y - 16, p.x + 12, p.y + 16);
    }
    swap(dc, font("Arial", 40));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    for (int i = 0; i < 7; ++i) {
        char label[8];
        std::snprintf(label, sizeof label, "Q%d", i + 1);
        text(dc, 100 + i * 140, 920, label);
    }
    // An escapement of 900 turns the axis name 90°, so it reads upward.
    swap(dc, font("Arial", 40, 900));
    text(dc, 30, 480, "Visits");
}

void pathsAndFillModes(HDC dc) {
    POINT star[5];
    for (int i = 0; i < 5; ++i)
        star[i] = {int(100 + 80 * std::sin(i * 4 * M_PI / 5)), int(110 - 80 * std::cos(i * 4 * M_PI / 5))};
    swap(dc, CreateSolidBrush(kColours[0]));
    swap(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    for (POINT& p : star) p.x += 180;
    SetPolyFillMode(dc, WINDING);
    swap(dc, CreateSolidBrush(kColours[1]));
    Polygon(dc, star, 5);
    BeginPath(dc);
    MoveToEx(dc, 30, 220, nullptr);
    POINT curve[] = {{80, 160}, {140, 300}, {200, 220}, {240, 170}, {300, 260}, {350, 210}};
    // Six points make two cubic Béziers of three points each, continuing from (30,220). The lines
    // and CloseFigure then close the shape along the bottom.
    PolyBezierTo(dc, curve, 6);
    LineTo(dc, 350, 290);
    LineTo(dc, 30, 290);
    CloseFigure(dc);
    EndPath(dc);
    swap(dc, CreateSolidBrush(kColours[3]));
    swap(dc, CreatePen(PS_SOLID, 3, kColours[2]));
    // This strokes and fills the path just ended, using whatever pen and brush are selected now.
    StrokeAndFillPath(dc);
    // The 40-unit and 20-unit squares run in the same direction, and WINDING is still in effect
    // from above, so the inner square is filled along with the outer one.
    POINT rings[] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}, {30, 30}, {50, 30}, {50, 50}, {30, 50}};
    INT counts[] = {4, 4};
    swap(dc, CreateSolidBrush(kColours[4]));
    PolyPolygon(dc, rings, counts, 2);
}

void bitmaps(HDC dc) {
    const int w = 24, h = 16;
    // Each row is 24·3 = 72 bytes, already a multiple of 4, so the DIB rows need no padding.
    std::vector<unsigned char> bits(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bits[(size_t(y) * w + x) * 3];  // B, G, R
            p[0] = (unsigned char)(255 - x * 10), p[1] = (unsigned char)(y * 16), p[2] = (unsigned char)(x * 10);
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A positive height makes the DIB bottom-up: the first row in bits is the picture's bottom
    // row.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // The 24×16 pixels are stretched 8 times to 192×128.
    StretchDIBits(dc, 20, 20, 192, 128, 0, 0, w, h, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 240, 20, w, h, 0, 0, 0, h, bits.data(), &info, DIB_RGB_COLORS);
    // The negative destination height flips the copy upside down, at 4 times the size.
    StretchDIBits(dc, 240, 60, 96, -64, 0, 0, w, h, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    // Forty dots are placed 4 units apart, their y stepping through a cycle of five offsets 3
    // apart.
    for (int i = 0; i < 40; ++i) SetPixel(dc, 20 + i * 4, 170 + (i % 5) * 3, kColours[i % 8]);
    swap(dc, font("Arial", 14));
    SetBkMode(dc, TRANSPARENT);
    text(dc, 20, 200, "Thumbnail, copied and stretched");
}

void worldTransform(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    swap(dc, font("Times New Roman", 16, 0, FW_BOLD));
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 9;
        // This rotation by i·20° pivots on (200,160), so the six rectangles fan out from 0° to
        // 100° around that point.
        XFORM turn{float(std::cos(a)), float(std::sin(a)), float(-std::sin(a)), float(std::cos(a)), 200, 160};
        SetWorldTransform(dc, &turn);
        swap(dc, CreatePen(PS_SOLID, 1, kColours[i]));
        rect(dc, 0, -20, 140, 20, kColours[(i + 2) % 8]);
        SetTextColor(dc, RGB(0, 0, 0));
        text(dc, 8, -10, "turned");
    }
    // eM21 = 0.5 makes x' = x + 0.5y, so the 120×50 rectangle becomes a parallelogram whose bottom
    // edge is shifted 25 units right, all moved to (10,250).
    XFORM shear{1, 0, 0.5f, 1, 10, 250};
    SetWorldTransform(dc, &shear);
    rect(dc, 0, 0, 120, 50, kColours[5]);
    // The identity is restored so that the final ellipse is drawn untransformed.
    XFORM identity{1, 0, 0, 1, 0, 0};
    SetWorldTransform(dc, &identity);
    swap(dc, CreateSolidBrush(kColours[6]));
    Ellipse(dc, 300, 250, 380, 300);
}

void pieChart(HDC dc) {
    // libEMF offers no Pie: the wedges are paths of a line and an arc (counter-clockwise, the
    // default direction), as ported chart code makes them.
    SetBkMode(dc, TRANSPARENT);
    const int shares[] = {35, 25, 18, 12, 10};
    const int cx = 150, cy = 150, r = 110;
    double start = 0;
    swap(dc, CreatePen(PS_SOLID, 2, RGB(255, 255, 255)));
    for (int i = 0; i < 5; ++i) {
        // The shares add up to 100, so the wedges close the circle. For example, 35 spans 0.7π,
        // about 126°. Subtracting sin from cy makes the angles run counter-clockwise on the page.
        const double end = start + shares[i] * 2 * M_PI / 100;
        BeginPath(dc);
        MoveToEx(dc, cx, cy, nullptr);
        // The line's end and the arc's start use the same truncated expressions, so they meet
        // exactly.
        LineTo(dc, cx + int(r * std::cos(start)), cy - int(r * std::sin(start)));
        ArcTo(dc, cx - r, cy - r, cx + r, cy + r, cx + int(r * std::cos(start)), cy - int(r * std::sin(start)),
              cx + int(r * std::cos(end)), cy - int(r * std::sin(end)));
        CloseFigure(dc);
        EndPath(dc);
        swap(dc, CreateSolidBrush(kColours[i]));
        StrokeAndFillPath(dc);
        start = end;
    }
    // The pie spans x = 40 to 260, so the legend at 290 sits clear of it.
    legend(dc, 290, 80, {"Landscapes", "Portraits", "Macro", "Night", "Other"});
}

void metricMapping(HDC dc) {
    SetMapMode(dc, MM_LOMETRIC);  // tenths of a millimetre, y up
    SetBkMode(dc, TRANSPARENT);
    swap(dc, CreatePen(PS_SOLID, 5, RGB(0, 0, 90)));
    // With y up, negative y lies down the page. Each bar hangs from y = −60 and is 90 units longer
    // than the one before, from 90 to 450.
    for (int i = 0; i < 5; ++i) rect(dc, 40 + i * 160, -60, 170 + i * 160, -60 - (i + 1) * 90, kColours[i]);
    swap(dc, font("Arial", 50, 0, FW_BOLD));
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    text(dc, 40, -700, "Tenths of a millimetre");
    // An escapement of 2700 turns the text 270°, so it runs down the page.
    swap(dc, font("Courier New", 40, 2700));
    text(dc, 900, -60, "down the side");
}

// A report's table as a ported application lays it out: each cell drawn at its own
// viewport origin between SaveDC and RestoreDC, opaque and clipped cell text, justified and
// spaced lines, and text that moves the current position.
void table(HDC dc) {
    const char* cells[4][3] = {{"Album", "Pictures", "Size"},
                               {"Harbour at dawn", "128", "412 MB"},
                               {"Grandmother's garden", "64", "1.2 GB"},
                               {"Reykjav\xedk, Z\xfcrich", "256", "833 MB"}};
    const int widths[] = {190, 80, 90};
    swap(dc, font("Arial", 15));
    swap(dc, CreatePen(PS_SOLID, 1, RGB(90, 90, 90)));
    for (int row = 0; row < 4; ++row) {
        int x = 10;
        for (int column = 0; column < 3; ++column) {
            SaveDC(dc);
            // Each cell draws at its own origin (0,0). RestoreDC(dc, −1) pops the state saved by
            // the latest SaveDC, putting back the origin, colours, alignment and font before the
            // next cell.
            SetViewportOrgEx(dc, x, 20 + row * 28, nullptr);
            // The header row is dark blue with white text. Odd rows are pale blue and even rows
            // white.
            SetBkColor(dc, row == 0 ? RGB(60, 90, 140) : row % 2 ? RGB(235, 240, 250) : RGB(255, 255, 255));
            SetTextColor(dc, row == 0 ? RGB(255, 255, 255) : RGB(20, 20, 20));
            if (row == 0) swap(dc, font("Arial", 15, 0, FW_BOLD));
            SetTextAlign(dc, column ? TA_RIGHT | TA_TOP : TA_LEFT | TA_TOP);
            RECT cell{0, 0, widths[column], 28};
            const char* s = cells[row][column];
            // ETO_OPAQUE fills the cell with the background colour, and ETO_CLIPPED keeps the text
            // inside it. The first column is left-aligned 6 units in; the others are right-aligned
            // 6 units from the cell's right edge.
            ExtTextOutA(dc, column ? widths[column] - 6 : 6, 6, ETO_OPAQUE | ETO_CLIPPED, &cell, s,
                        UINT(std::strlen(s)), nullptr);
            POINT frame[] = {{0, 0}, {widths[column], 0}, {widths[column], 28}, {0, 28}, {0, 0}};
            Polyline(dc, frame, 5);
            RestoreDC(dc, -1);
            // Columns start at x = 10, 200 and 280, and the table ends at 370.
            x += widths[column];
        }
    }
    swap(dc, font("Times New Roman", 16));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    const char* line = "Totals for the three albums of this year";
    // The line has 7 spaces, so the 60 extra units spread over them at about 8 each (60/7 is 8,
    // remainder 4). Resetting to 0, 0 afterward keeps later text unjustified.
    SetTextJustification(dc, 60, 7);
    text(dc, 10, 160, line);
    SetTextJustification(dc, 0, 0);
    SetTextCharacterExtra(dc, 2);
    text(dc, 10, 182, "spaced by two");
    SetTextCharacterExtra(dc, 0);
    // With TA_UPDATECP the x and y passed in are ignored. Text starts at the current position set
    // by MoveToEx and moves it forward, so the red words follow straight after "Next: ".
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    MoveToEx(dc, 10, 204, nullptr);
    text(dc, 0, 0, "Next: ");
    SetTextColor(dc, RGB(180, 0, 0));
    text(dc, 0, 0, "albums to sort");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_libemf OUT_DIR\n");
        return 2;
    }
    g_folder = argv[1];
    // Frames are in hundredths of a millimetre. For example, 11000 × 8000 is 110 mm by 80 mm.
    record("bar-chart", 11000, 8000, barChart);
    record("hatches", 10000, 7000, hatches);
    record("pen-styles", 10000, 9000, penStyles);
    record("turned-text", 10500, 10000, turnedText);
    record("line-chart", 10500, 8000, lineChart);
    record("paths-fill-modes", 10000, 8000, pathsAndFillModes);
    record("bitmaps", 10000, 6500, bitmaps);
    record("world-transform", 10500, 8500, worldTransform);
    record("pie-chart", 11500, 8000, pieChart);
    record("metric-mapping", 9000, 8000, metricMapping);
    record("table", 10000, 6000, table);
    // A size of 0 leaves the frame to libEMF, so these two files show the bounds it computes for
    // the same drawings.
    record("bar-chart-own-frame", 0, 0, barChart);
    record("hatches-own-frame", 0, 0, hatches);
    return 0;
}
