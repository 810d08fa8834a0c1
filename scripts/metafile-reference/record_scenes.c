/* Records small scenes into metafile DCs, the way office programs, chart libraries and
   drawing exporters draw, so that the corpus holds files written by the system's own
   recording (as Wine implements it), not only by LibreOffice and Inkscape.
   Built with mingw and run under Wine by make-corpus.
   Usage: record_scenes OUT_DIR
   Writes OUT_DIR/<scene>.wine.emf (CreateEnhMetaFile) and, for the scenes a WMF can hold,
   OUT_DIR/<scene>.wine.wmf (CreateMetaFile, written with a placeable header).
   The drawings are fixed, so the same program writes the same files. */
#include <windows.h>
#include <ole2.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PI 3.14159265358979323846

/* The scene's logical units per inch: pixels at 96 DPI, or the units of a mapping mode. */
enum { PIXELS = 96, HIMETRIC = 2540, TWIPS = 1440 };

typedef struct {
    const char *name;
    int width, height; /* in the scene's units */
    int units;         /* PIXELS, HIMETRIC or TWIPS */
    int wmf;           /* also recorded as a WMF */
    void (*draw)(HDC dc, int wmf);
} Scene;

/* ---- small helpers ------------------------------------------------------------------------ */

static HFONT font(const wchar_t *face, int height, int weight, int italic, int escapement, int charset) {
    LOGFONTW lf;
    memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfCharSet = (BYTE)charset;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

/* Selects a new object and deletes the one it replaces, as programs that make an object per
   shape do. An object that a saved state still holds is deleted only when the scene ends, so
   that no state is restored with an object that is gone. */
static int saved_depth = 0;
static HGDIOBJ later[256];
static int later_count = 0;

static void mark_extended_pen(HDC dc, HGDIOBJ pen);

static void select_new(HDC dc, HGDIOBJ object) {
    if (GetObjectType(object) == OBJ_EXTPEN) mark_extended_pen(dc, object);
    HGDIOBJ old = SelectObject(dc, object);
    if (!old || old == object) return;
    if (saved_depth == 0)
        DeleteObject(old); /* stock objects survive DeleteObject */
    else if (later_count < 256)
        later[later_count++] = old;
}

static void save_dc(HDC dc) {
    SaveDC(dc);
    ++saved_depth;
}

static void restore_dc(HDC dc, int which) {
    RestoreDC(dc, which);
    saved_depth = which < 0 ? saved_depth + which : which - 1;
    if (saved_depth < 0) saved_depth = 0;
}

static void text(HDC dc, int x, int y, const wchar_t *s) { TextOutW(dc, x, y, s, (int)wcslen(s)); }

static void put_stock(HDC dc) {
    select_new(dc, GetStockObject(WHITE_BRUSH));
    select_new(dc, GetStockObject(BLACK_PEN));
    select_new(dc, GetStockObject(SYSTEM_FONT));
    for (int i = 0; i < later_count; ++i) DeleteObject(later[i]);
    later_count = 0;
}

/* A DIB header with the bits' length stated, which Wine's WMF recording needs. */
static void dib_header(BITMAPINFOHEADER *h, int width, int height, int bpp, DWORD size) {
    memset(h, 0, sizeof *h);
    h->biSize = sizeof *h;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = (WORD)bpp;
    h->biCompression = BI_RGB;
    h->biSizeImage = size;
}

/* A 32-bpp top-down DIB whose pixels a function fills; bits are BGRA. */
typedef struct {
    BITMAPINFOHEADER header;
    unsigned *bits;
} Dib;

static Dib dib32(int w, int h) {
    Dib d;
    dib_header(&d.header, w, -h, 32, (DWORD)(w * h * 4));
    d.bits = calloc((size_t)w * h, 4);
    return d;
}

static unsigned premultiplied(int r, int g, int b, int a) {
    return (unsigned)a << 24 | (unsigned)(r * a / 255) << 16 | (unsigned)(g * a / 255) << 8 | (unsigned)(b * a / 255);
}

/* ---- scenes ------------------------------------------------------------------------------- */

/* The icon an office program draws for an embedded document: a page with a folded corner and a
   soft shadow, alpha-blended, with its caption under it. Office programs write the blend's
   flags byte as 0x80; the right-hand icons keep it 0. */
static Dib document_icon(int size) {
    Dib d = dib32(size, size);
    const double s = size / 48.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double fx = x / s, fy = y / s;
            unsigned px = 0;
            const int inPage = fx >= 10 && fx < 38 && fy >= 4 && fy < 44 && !(fx > 30 && fy < 12 && fx - 30 > fy - 4);
            const int inShadow = fx >= 12 && fx < 40 && fy >= 6 && fy < 46;
            if (inPage) {
                const int edge = fx < 11 || fx >= 37 || fy < 5 || fy >= 43;
                const int line = !edge && fx > 14 && fx < 34 && ((int)fy % 5 == 0) && fy > 14 && fy < 40;
                const int band = fy >= 30 && fy < 36 && fx > 12 && fx < 36;
                if (edge)
                    px = premultiplied(40, 70, 140, 255);
                else if (band)
                    px = premultiplied(43, 87, 154, 230);
                else if (line)
                    px = premultiplied(120, 140, 170, 255);
                else
                    px = premultiplied(250, 250, 252, 255);
                if (fx > 30 && fy < 12 && fx - 30 <= fy - 4 && fx - 30 > fy - 6) px = premultiplied(160, 170, 190, 255);
            } else if (inShadow) {
                const int a = (int)(70 - 8 * ((fx > 38 ? fx - 38 : 0) + (fy > 44 ? fy - 44 : 0)));
                px = premultiplied(0, 0, 0, a > 0 ? a : 0);
            }
            d.bits[y * size + x] = px;
        }
    return d;
}

static void blend_icon(HDC dc, const Dib *icon, int size, int x, int y, int w, int h, BYTE flags, BYTE constant) {
    HDC mem = CreateCompatibleDC(NULL);
    void *bits = NULL;
    HBITMAP bm = CreateDIBSection(mem, (const BITMAPINFO *)&icon->header, DIB_RGB_COLORS, &bits, NULL, 0);
    memcpy(bits, icon->bits, (size_t)size * size * 4);
    HGDIOBJ old = SelectObject(mem, bm);
    BLENDFUNCTION blend = {AC_SRC_OVER, flags, constant, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, w, h, mem, 0, 0, size, size, blend);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
}

static void scene_embedded_icons(HDC dc, int wmf) {
    (void)wmf;
    /* a tinted page background, as a slide or a document page behind the icons */
    select_new(dc, CreateSolidBrush(RGB(236, 242, 250)));
    select_new(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 401, 161);
    Dib icon = document_icon(48);
    const wchar_t *captions[] = {L"Report.docx", L"Budget 2024.xlsx", L"Slides.pptx", L"Notes.txt"};
    select_new(dc, font(L"Segoe UI", -12, FW_NORMAL, 0, 0, DEFAULT_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    for (int i = 0; i < 4; ++i) {
        const int cx = 50 + i * 100, flags = i < 2 ? 0x80 : 0;
        blend_icon(dc, &icon, 48, cx - 24, 30, 48, 48, (BYTE)flags, 255);
        text(dc, cx, 84, captions[i]);
    }
    /* scaled up and down, and with a constant opacity over a stripe */
    select_new(dc, CreateSolidBrush(RGB(200, 60, 40)));
    Rectangle(dc, 0, 200, 401, 230);
    blend_icon(dc, &icon, 48, 20, 170, 96, 96, 0x80, 255);
    blend_icon(dc, &icon, 48, 140, 190, 24, 24, 0x80, 255);
    blend_icon(dc, &icon, 48, 200, 180, 64, 64, 0, 128);
    blend_icon(dc, &icon, 48, 300, 180, 64, 64, 0x80, 128);
    select_new(dc, font(L"Calibri", -13, FW_NORMAL, 0, 0, DEFAULT_CHARSET));
    text(dc, 200, 270, L"Double-click to open the embedded object");
    free(icon.bits);
    put_stock(dc);
}

/* A classic icon (a colour bitmap, black where the mask shows through, and an AND mask) of a
   page with a folded corner, as the icons of documents that office programs embed. */
typedef struct {
    HBITMAP colour, mask;
} Icon;

static Icon page_icon(void) {
    BITMAPINFOHEADER h;
    dib_header(&h, 32, -32, 24, 32 * 32 * 3);
    void *bits = NULL;
    HDC screen = GetDC(NULL);
    Icon icon;
    icon.colour = CreateDIBSection(screen, (const BITMAPINFO *)&h, DIB_RGB_COLORS, &bits, NULL, 0);
    ReleaseDC(NULL, screen);
    WORD mask[32 * 2]; /* rows of a 1-bpp bitmap are WORD-aligned */
    memset(mask, 0xFF, sizeof mask);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            BYTE *p = (BYTE *)bits + (y * 32 + x) * 3;
            const int page = x >= 6 && x < 26 && y >= 2 && y < 30 && !(x >= 20 && y < 8 && x - 20 > y - 2);
            const int edge = page && (x == 6 || x == 25 || y == 2 || y == 29 || (x >= 20 && y < 8 && x - 20 == y - 2));
            const int line = page && !edge && y >= 10 && y < 26 && y % 3 == 1 && x > 8 && x < 23;
            if (page) ((BYTE *)mask)[y * 4 + x / 8] &= (BYTE)~(0x80 >> (x % 8));
            p[0] = edge ? 120 : line ? 200 : page ? 255 : 0;
            p[1] = edge ? 60 : line ? 120 : page ? 255 : 0;
            p[2] = edge ? 30 : line ? 60 : page ? 255 : 0;
        }
    icon.mask = CreateBitmap(32, 32, 1, 1, mask);
    return icon;
}

/* An icon drawn as the system draws one: its mask ANDed onto the page, its colours XORed. */
static void draw_icon(HDC dc, const Icon *icon, int x, int y, int size) {
    HDC mem = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(mem, icon->mask);
    StretchBlt(dc, x, y, size, size, mem, 0, 0, 32, 32, SRCAND);
    SelectObject(mem, icon->colour);
    StretchBlt(dc, x, y, size, size, mem, 0, 0, 32, 32, SRCINVERT);
    SelectObject(mem, old);
    DeleteDC(mem);
}

/* Embedded documents shown as icons, as office programs draw them: the icon at its size and
   enlarged over a tinted page, and the caption under each. */
static void scene_ole_icon(HDC dc, int wmf) {
    (void)wmf;
    select_new(dc, CreateSolidBrush(RGB(255, 250, 230)));
    select_new(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 120, 0, 241, 101);
    Icon icon = page_icon();
    SetStretchBltMode(dc, COLORONCOLOR);
    draw_icon(dc, &icon, 44, 8, 32);
    draw_icon(dc, &icon, 150, 6, 64);
    select_new(dc, font(L"Arial", -11, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    text(dc, 60, 44, L"Report 2024.docx");
    text(dc, 182, 76, L"Budget.xlsx");
    DeleteObject(icon.colour);
    DeleteObject(icon.mask);
    put_stock(dc);
}

/* Text placed as word processors place it: each alignment against a marked point, the
   current position carried from one piece of text to the next (TA_UPDATECP), an opaque
   background behind the letters, and text clipped to a box. */
static void mark(HDC dc, int x, int y) {
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    MoveToEx(dc, x - 4, y, NULL);
    LineTo(dc, x + 5, y);
    MoveToEx(dc, x, y - 4, NULL);
    LineTo(dc, x, y + 5);
}

static void scene_text_alignment(HDC dc, int wmf) {
    (void)wmf;
    const UINT aligns[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_TOP, TA_RIGHT | TA_TOP, TA_LEFT | TA_BASELINE,
                           TA_CENTER | TA_BASELINE, TA_RIGHT | TA_BOTTOM};
    select_new(dc, font(L"Times New Roman", -20, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 6; ++i) {
        const int x = 70 + (i % 3) * 130, y = 30 + (i / 3) * 40;
        mark(dc, x, y);
        SetTextAlign(dc, aligns[i]);
        text(dc, x, y, L"Align\x00e9");
    }
    /* one line written in pieces from the current position */
    SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_UPDATECP);
    MoveToEx(dc, 10, 140, NULL);
    const wchar_t *pieces[] = {L"Carried ", L"from ", L"piece ", L"to ", L"piece."};
    for (int i = 0; i < 5; ++i) {
        SetTextColor(dc, RGB(40 * i, 0, 160 - 30 * i));
        text(dc, 0, 0, pieces[i]);
    }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, RGB(0, 0, 0));
    /* an opaque background behind the letters only, then an opaque box wider than them */
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 230, 120));
    select_new(dc, font(L"Arial", -16, FW_BOLD, 0, 0, ANSI_CHARSET));
    text(dc, 10, 160, L"Opaque behind the letters");
    RECT box = {10, 190, 390, 214};
    SetBkColor(dc, RGB(200, 230, 255));
    const wchar_t *boxed = L"Opaque box, text clipped at its right edge: this goes on and on";
    ExtTextOutW(dc, 14, 194, ETO_OPAQUE | ETO_CLIPPED, &box, boxed, (UINT)wcslen(boxed), NULL);
    SetBkMode(dc, TRANSPARENT);
    put_stock(dc);
}

/* A justified paragraph as word processors write one: the spaces widened by
   SetTextJustification, letters spread by SetTextCharacterExtra, and a line with its own
   character widths (ExtTextOut's dx). */
static void scene_justified_text(HDC dc, int wmf) {
    (void)wmf;
    const wchar_t *lines[] = {L"Justified text spreads the room left on a line", L"over the spaces between its words,",
                              L"so that both edges of the paragraph line up."};
    select_new(dc, font(L"Times New Roman", -16, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    /* lines are measured on the screen, as a word processor lays them out */
    HDC screen = GetDC(NULL);
    HFONT measure = font(L"Times New Roman", -16, FW_NORMAL, 0, 0, ANSI_CHARSET);
    HGDIOBJ old = SelectObject(screen, measure);
    for (int i = 0; i < 3; ++i) {
        SIZE size;
        const int n = (int)wcslen(lines[i]);
        int spaces = 0;
        for (int c = 0; c < n; ++c) spaces += lines[i][c] == L' ';
        GetTextExtentPoint32W(screen, lines[i], n, &size);
        if (i < 2 && spaces) SetTextJustification(dc, 380 - size.cx, spaces);
        text(dc, 10, 10 + i * 22, lines[i]);
        SetTextJustification(dc, 0, 0);
    }
    SelectObject(screen, old);
    DeleteObject(measure);
    ReleaseDC(NULL, screen);
    select_new(dc, CreatePen(PS_DOT, 1, RGB(150, 150, 150)));
    MoveToEx(dc, 390, 5, NULL);
    LineTo(dc, 390, 80);
    SetTextCharacterExtra(dc, 4);
    text(dc, 10, 90, L"Letter-spaced heading");
    SetTextCharacterExtra(dc, 0);
    const wchar_t *fixed = L"Fixed pitch by dx";
    INT dx[32];
    for (int c = 0; c < 32; ++c) dx[c] = 14;
    ExtTextOutW(dc, 10, 120, 0, NULL, fixed, (UINT)wcslen(fixed), dx);
    put_stock(dc);
}

/* Shapes as Java 2D exporters write them: every outline a path of lines and Bezier curves,
   closed, then filled, stroked or both, in either fill mode, and a path widened. */
static void scene_java_paths(HDC dc, int wmf) {
    (void)wmf;
    const COLORREF fills[] = {RGB(255, 200, 80), RGB(120, 200, 255), RGB(180, 240, 160)};
    for (int i = 0; i < 3; ++i) {
        const int x = 20 + i * 130;
        select_new(dc, CreateSolidBrush(fills[i]));
        LOGBRUSH b = {BS_SOLID, RGB(40, 40, 40), 0};
        select_new(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &b, 0, NULL));
        SetPolyFillMode(dc, i == 1 ? ALTERNATE : WINDING);
        BeginPath(dc);
        /* a rounded blob and, inside it, a second figure the fill mode decides about */
        MoveToEx(dc, x + 50, 20, NULL);
        POINT c1[] = {{x + 100, 20}, {x + 110, 70}, {x + 90, 110}, {x + 70, 150}, {x + 10, 140}, {x + 5, 90},
                      {x, 40}, {x + 20, 20}, {x + 50, 20}};
        PolyBezierTo(dc, c1, 9);
        CloseFigure(dc);
        MoveToEx(dc, x + 35, 60, NULL);
        LineTo(dc, x + 75, 60);
        LineTo(dc, x + 75, 100);
        LineTo(dc, x + 35, 100);
        CloseFigure(dc);
        EndPath(dc);
        if (i == 0) FillPath(dc);
        else if (i == 1) StrokeAndFillPath(dc);
        else StrokePath(dc);
    }
    /* a polyline widened into an outline with round joins, then filled */
    LOGBRUSH b = {BS_SOLID, RGB(0, 0, 0), 0};
    select_new(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 14, &b, 0, NULL));
    select_new(dc, CreateSolidBrush(RGB(200, 60, 120)));
    BeginPath(dc);
    POINT zig[] = {{20, 190}, {80, 240}, {140, 180}, {200, 250}, {260, 190}, {380, 230}};
    Polyline(dc, zig, 6);
    EndPath(dc);
    WidenPath(dc);
    FillPath(dc);
    put_stock(dc);
}

/* Run-length compressed bitmaps, as older office programs keep 8- and 4-bit pictures. */
static int rle8(const BYTE *pixels, int w, int h, BYTE *out) {
    int n = 0;
    for (int y = h - 1; y >= 0; --y) { /* bottom-up */
        const BYTE *row = pixels + y * w;
        for (int x = 0; x < w;) {
            int run = 1;
            while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
            out[n++] = (BYTE)run, out[n++] = row[x];
            x += run;
        }
        out[n++] = 0, out[n++] = 0; /* end of line */
    }
    out[n++] = 0, out[n++] = 1; /* end of bitmap */
    while (n % 4) out[n++] = 0; /* Wine's recording asserts on a record that is not whole DWORDs */
    return n;
}

static int rle4(const BYTE *pixels, int w, int h, BYTE *out) {
    int n = 0;
    for (int y = h - 1; y >= 0; --y) {
        const BYTE *row = pixels + y * w;
        for (int x = 0; x < w;) {
            int run = 1;
            while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
            out[n++] = (BYTE)run, out[n++] = (BYTE)(row[x] << 4 | row[x]);
            x += run;
        }
        out[n++] = 0, out[n++] = 0;
    }
    out[n++] = 0, out[n++] = 1;
    while (n % 4) out[n++] = 0;
    return n;
}

static void scene_rle_bitmaps(HDC dc, int wmf) {
    (void)wmf;
    enum { W = 64, H = 48 };
    BYTE pixels[W * H], packed[W * H * 2 + 8];
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) /* bands and a disc: long runs, as drawings have */
            pixels[y * W + x] = (BYTE)((x - 32) * (x - 32) + (y - 24) * (y - 24) < 200 ? 5 : y / 8 % 4 + 1);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[16];
    } info;
    const RGBQUAD colours[6] = {{0, 0, 0, 0}, {200, 120, 40, 0}, {80, 200, 240, 0}, {60, 160, 60, 0}, {220, 220, 220, 0},
                                {30, 30, 200, 0}};
    memset(info.c, 0, sizeof info.c);
    memcpy(info.c, colours, sizeof colours);
    int size = rle8(pixels, W, H, packed);
    dib_header(&info.h, W, H, 8, (DWORD)size);
    info.h.biCompression = BI_RLE8;
    info.h.biClrUsed = 6;
    StretchDIBits(dc, 10, 10, W * 2, H * 2, 0, 0, W, H, packed, (BITMAPINFO *)&info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 150, 10, W, H, 0, 0, 0, H, packed, (BITMAPINFO *)&info, DIB_RGB_COLORS);
    size = rle4(pixels, W, H, packed);
    dib_header(&info.h, W, H, 4, (DWORD)size);
    info.h.biCompression = BI_RLE4;
    info.h.biClrUsed = 6;
    StretchDIBits(dc, 230, 10, W * 2, H * 2, 0, 0, W, H, packed, (BITMAPINFO *)&info, DIB_RGB_COLORS, SRCCOPY);
    select_new(dc, font(L"Arial", -12, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    text(dc, 10, 112, L"RLE8 enlarged, RLE8 at its size, RLE4 enlarged");
    put_stock(dc);
}

/* A fan of labels in steps of 10 degrees through world transforms, as chart libraries turn
   axis and pie labels. */
static void set_rotation(HDC dc, double degrees, double cx, double cy) {
    const double a = degrees * PI / 180;
    XFORM x = {(FLOAT)cos(a), (FLOAT)-sin(a), (FLOAT)sin(a), (FLOAT)cos(a), (FLOAT)cx, (FLOAT)cy};
    SetWorldTransform(dc, &x);
}

static void scene_text_fan(HDC dc, int wmf) {
    (void)wmf;
    SetGraphicsMode(dc, GM_ADVANCED);
    SetBkMode(dc, TRANSPARENT);
    select_new(dc, font(L"Arial", -14, FW_NORMAL, 0, 0, ANSI_CHARSET));
    for (int i = 0; i < 36; ++i) {
        wchar_t label[32];
        swprintf(label, 32, L"%d\x00b0 label", i * 10);
        set_rotation(dc, i * 10, 200, 200);
        SetTextColor(dc, RGB((i * 37) % 200, (i * 71) % 160, 120));
        text(dc, 30, -8, label);
    }
    ModifyWorldTransform(dc, NULL, MWT_IDENTITY);
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    select_new(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 170, 170, 231, 231);
    SetTextColor(dc, RGB(0, 0, 0));
    select_new(dc, font(L"Times New Roman", -16, FW_BOLD, 0, 0, ANSI_CHARSET));
    text(dc, 10, 6, L"World-turned labels");
    SetGraphicsMode(dc, GM_COMPATIBLE);
    put_stock(dc);
}

/* Sheared and scaled text: an italic made by shearing, a box label squeezed, and a label
   mirrored, each built up by ModifyWorldTransform. */
static void scene_text_sheared(HDC dc, int wmf) {
    (void)wmf;
    SetGraphicsMode(dc, GM_ADVANCED);
    SetBkMode(dc, TRANSPARENT);
    select_new(dc, font(L"Arial", -22, FW_BOLD, 0, 0, ANSI_CHARSET));
    const double shears[] = {0, 0.25, 0.5, -0.4};
    for (int i = 0; i < 4; ++i) {
        XFORM move = {1, 0, 0, 1, 20, (FLOAT)(20 + 40 * i)};
        XFORM shear = {1, 0, (FLOAT)-shears[i], 1, 0, 0};
        SetWorldTransform(dc, &move);
        ModifyWorldTransform(dc, &shear, MWT_LEFTMULTIPLY);
        SetTextColor(dc, RGB(30 + 60 * i, 60, 160 - 30 * i));
        text(dc, 0, 0, L"Sheared text");
        select_new(dc, CreatePen(PS_SOLID, 1, RGB(180, 180, 180)));
        MoveToEx(dc, 0, 0, NULL);
        LineTo(dc, 0, 26);
    }
    /* squeezed to half width and stretched to twice the height */
    XFORM squeeze = {0.5f, 0, 0, 2.0f, 240, 20};
    SetWorldTransform(dc, &squeeze);
    SetTextColor(dc, RGB(0, 110, 0));
    text(dc, 0, 0, L"Narrow tall");
    /* a turn and a shear together, then mirrored left to right */
    XFORM turn = {0.866f, 0.5f, -0.5f, 0.866f, 250, 110};
    SetWorldTransform(dc, &turn);
    XFORM shear = {1, 0, 0.3f, 1, 0, 0};
    ModifyWorldTransform(dc, &shear, MWT_RIGHTMULTIPLY);
    SetTextColor(dc, RGB(160, 0, 120));
    text(dc, 0, 0, L"Turned, sheared");
    XFORM mirror = {-1, 0, 0, 1, 380, 220};
    SetWorldTransform(dc, &mirror);
    SetTextColor(dc, RGB(0, 0, 0));
    text(dc, 0, 0, L"Mirror");
    ModifyWorldTransform(dc, NULL, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    put_stock(dc);
}

/* Labels turned by the font's escapement, as a chart's axis titles and slanted category
   labels; this works in a WMF too. */
static void scene_text_escapement(HDC dc, int wmf) {
    (void)wmf;
    SetBkMode(dc, TRANSPARENT);
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    MoveToEx(dc, 60, 20, NULL);
    LineTo(dc, 60, 220);
    LineTo(dc, 390, 220);
    const wchar_t *months[] = {L"January", L"February", L"March", L"April", L"May", L"June", L"July"};
    select_new(dc, font(L"Arial", -12, FW_NORMAL, 0, 450, ANSI_CHARSET));
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    for (int i = 0; i < 7; ++i) {
        select_new(dc, CreateSolidBrush(RGB(68, 114, 196)));
        select_new(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 75 + i * 45, 220 - (i * 37 % 150 + 30), 105 + i * 45, 221);
        text(dc, 92 + i * 45, 226, months[i]);
    }
    select_new(dc, font(L"Arial", -14, FW_BOLD, 0, 900, ANSI_CHARSET));
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    text(dc, 30, 120, L"Sales (units)");
    select_new(dc, font(L"Times New Roman", -14, FW_NORMAL, 1, 2700, ANSI_CHARSET));
    text(dc, 396, 120, L"Downward");
    select_new(dc, font(L"Arial", -12, FW_NORMAL, 0, 300, ANSI_CHARSET));
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    SetTextColor(dc, RGB(200, 0, 0));
    text(dc, 80, 40, L"30 degrees up");
    select_new(dc, font(L"Arial", -12, FW_NORMAL, 0, 3300, ANSI_CHARSET));
    text(dc, 240, 30, L"30 degrees down");
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, RGB(0, 0, 0));
    put_stock(dc);
}

/* A scanned page: thin dark lines of "text" on white, shrunk a lot in each stretch mode, as
   a document viewer's thumbnails are. */
static void scan_bitmap(BITMAPINFO *info, unsigned char **bits, int w, int h, int bpp) {
    const int stride = ((w * bpp + 31) / 32) * 4;
    memset(info->bmiColors, 0, 2 * sizeof(RGBQUAD));
    dib_header(&info->bmiHeader, w, h, bpp, (DWORD)(stride * h));
    if (bpp == 1) {
        info->bmiHeader.biClrUsed = 2; /* Wine's EMF recording drops a colour table it is not told of */
        info->bmiColors[0].rgbBlue = info->bmiColors[0].rgbGreen = info->bmiColors[0].rgbRed = 0;
        info->bmiColors[1].rgbBlue = info->bmiColors[1].rgbGreen = info->bmiColors[1].rgbRed = 255;
    }
    *bits = malloc((size_t)stride * h);
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row; /* bottom-up */
        unsigned char *p = *bits + (size_t)row * stride;
        memset(p, bpp == 1 ? 0xFF : 0xFF, stride);
        for (int x = 0; x < w; ++x) {
            /* lines of words: one-pixel strokes every 9 rows, gaps between words; a frame */
            const int lineRow = (y % 9 == 4) && y > 20 && y < h - 20;
            const int word = ((x / 7 + y / 9 * 3) % 11) != 0 && x > 16 && x < w - 16;
            const int stem = (y % 9 > 1 && y % 9 < 5) && (x % 5 == 0) && x > 16 && x < w - 16 && y > 20 && y < h - 20;
            const int frame = x == 4 || x == w - 5 || y == 4 || y == h - 5;
            if ((lineRow && word) || (stem && word) || frame) {
                if (bpp == 1)
                    p[x / 8] &= (unsigned char)~(0x80 >> (x % 8));
                else
                    p[x * 3] = 40, p[x * 3 + 1] = 30, p[x * 3 + 2] = 20;
            }
        }
    }
}

/* The page shrunk in the modes given, a column each, and a band of it enlarged. */
static void shrink_pages(HDC dc, const int *modes, const wchar_t *const *names, int count) {
    /* a 1-bpp page as scanners write them, and a small 24-bpp one: files stay small */
    const int w = 480, h = 320, w24 = 160, h24 = 108;
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[2];
    } info24, info1;
    unsigned char *bits24, *bits1;
    scan_bitmap((BITMAPINFO *)&info24, &bits24, w24, h24, 24);
    scan_bitmap((BITMAPINFO *)&info1, &bits1, w, h, 1);
    select_new(dc, font(L"Arial", -11, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < count; ++i) {
        const int x = 10 + i * 130;
        SetStretchBltMode(dc, modes[i]);
        if (modes[i] == HALFTONE) SetBrushOrgEx(dc, 0, 0, NULL);
        StretchDIBits(dc, x, 20, 60, 40, 0, 0, w, h, bits1, (BITMAPINFO *)&info1, DIB_RGB_COLORS, SRCCOPY);
        StretchDIBits(dc, x, 70, 90, 60, 0, 0, w, h, bits1, (BITMAPINFO *)&info1, DIB_RGB_COLORS, SRCCOPY);
        StretchDIBits(dc, x, 140, 40, 27, 0, 0, w24, h24, bits24, (BITMAPINFO *)&info24, DIB_RGB_COLORS, SRCCOPY);
        text(dc, x, 4, names[i]);
    }
    /* a band of the page enlarged a little, in the mode left set */
    StretchDIBits(dc, 10, 180, 380, 60, 0, 200, w, 60, bits1, (BITMAPINFO *)&info1, DIB_RGB_COLORS, SRCCOPY);
    free(bits24);
    free(bits1);
    put_stock(dc);
}

static void scene_stretch_modes(HDC dc, int wmf) {
    (void)wmf;
    const int modes[] = {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR};
    const wchar_t *const names[] = {L"BLACKONWHITE", L"WHITEONBLACK", L"COLORONCOLOR"};
    shrink_pages(dc, modes, names, 3);
}

static void scene_stretch_halftone(HDC dc, int wmf) {
    (void)wmf;
    const int modes[] = {HALFTONE};
    const wchar_t *const names[] = {L"HALFTONE"};
    shrink_pages(dc, modes, names, 1);
}

/* SetDIBitsToDevice as viewers paint images: whole, in bands of scan lines, at an offset into
   the bitmap, bottom-up and top-down. */
static void scene_dibits_to_device(HDC dc, int wmf) {
    (void)wmf;
    const int w = 96, h = 64;
    BITMAPINFO info;
    const int stride = ((w * 3 + 3) / 4) * 4;
    dib_header(&info.bmiHeader, w, h, 24, (DWORD)(stride * h));
    unsigned char *bits = malloc((size_t)stride * h);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const int y = h - 1 - row;
            unsigned char *p = bits + row * stride + x * 3;
            p[0] = (unsigned char)(x * 255 / w), p[1] = (unsigned char)(y * 255 / h), p[2] = (unsigned char)((x / 16 + y / 16) % 2 ? 220 : 60);
        }
    SetDIBitsToDevice(dc, 10, 10, w, h, 0, 0, 0, h, bits, &info, DIB_RGB_COLORS);
    /* in two bands of 32 scan lines each, as a viewer paints while it decodes */
    SetDIBitsToDevice(dc, 120, 10, w, h, 0, 0, 0, 32, bits, &info, DIB_RGB_COLORS);
    SetDIBitsToDevice(dc, 120, 10, w, h, 0, 0, 32, 32, bits + 32 * stride, &info, DIB_RGB_COLORS);
    /* a part of the bitmap: 40 x 30 from (20, 10) */
    SetDIBitsToDevice(dc, 230, 10, 40, 30, 20, 10, 0, h, bits, &info, DIB_RGB_COLORS);
    /* top-down */
    info.bmiHeader.biHeight = -h;
    SetDIBitsToDevice(dc, 290, 10, w, h, 0, 0, 0, h, bits, &info, DIB_RGB_COLORS);
    SetDIBitsToDevice(dc, 10, 100, 50, 40, 30, 20, 0, h, bits, &info, DIB_RGB_COLORS);
    free(bits);
    select_new(dc, font(L"Arial", -12, FW_NORMAL, 0, 0, ANSI_CHARSET));
    text(dc, 80, 110, L"whole, two bands, a part, top-down");
    put_stock(dc);
}

/* Regions as a map or a form designer fills them: stock and own brushes, frames, paint
   with the selected brush and inversion. */
static void scene_regions(HDC dc, int wmf) {
    (void)wmf;
    HRGN a = CreateRectRgn(10, 10, 130, 90);
    HRGN b = CreateEllipticRgn(80, 40, 200, 140);
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(both, a, b, RGN_OR);
    FillRgn(dc, both, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 160));
    FrameRgn(dc, both, frame, 2, 2);
    HRGN x = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(x, a, b, RGN_XOR);
    HRGN moved = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(moved, x, NULL, RGN_COPY);
    OffsetRgn(moved, 200, 0);
    HBRUSH own = CreateSolidBrush(RGB(240, 150, 40));
    FillRgn(dc, moved, own);
    FrameRgn(dc, moved, (HBRUSH)GetStockObject(BLACK_BRUSH), 1, 1);
    /* PaintRgn fills with the selected brush: a hatch */
    select_new(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 120, 0)));
    HRGN round = CreateRoundRectRgn(20, 160, 180, 240, 30, 30);
    PaintRgn(dc, round);
    FrameRgn(dc, round, (HBRUSH)GetStockObject(DKGRAY_BRUSH), 3, 1);
    POINT star[10];
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 20 : 50, a2 = i * PI / 5 - PI / 2;
        star[i].x = (LONG)(300 + r * cos(a2));
        star[i].y = (LONG)(200 + r * sin(a2));
    }
    HRGN poly = CreatePolygonRgn(star, 10, WINDING);
    FillRgn(dc, poly, (HBRUSH)GetStockObject(GRAY_BRUSH));
    /* inverting part of what was filled */
    HRGN band = CreateRectRgn(0, 120, 400, 180);
    InvertRgn(dc, band);
    FrameRgn(dc, poly, (HBRUSH)GetStockObject(WHITE_BRUSH), 1, 1);
    HGDIOBJ all[] = {a, b, both, frame, x, moved, own, round, poly, band};
    for (unsigned i = 0; i < sizeof all / sizeof all[0]; ++i) DeleteObject(all[i]);
    put_stock(dc);
}

/* Geometric pens with caps, joins and user styles, and the old dashed styles, as charts draw
   their series and grid lines. */
static HPEN geometric(int style, int width, COLORREF colour, DWORD count, const DWORD *dashes) {
    LOGBRUSH brush = {BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | style, width, &brush, count, dashes);
}

static void scene_pens(HDC dc, int wmf) {
    const int caps[] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND};
    const int joins[] = {PS_JOIN_MITER, PS_JOIN_BEVEL, PS_JOIN_ROUND};
    /* the old styles, as grid lines, with an opaque and a transparent background */
    const int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    SetBkColor(dc, RGB(255, 255, 180));
    for (int i = 0; i < 4; ++i) {
        SetBkMode(dc, i % 2 ? TRANSPARENT : OPAQUE);
        select_new(dc, CreatePen(styles[i], 1, RGB(90, 90, 90)));
        MoveToEx(dc, 10, 10 + i * 8, NULL);
        LineTo(dc, 390, 10 + i * 8);
    }
    SetBkMode(dc, TRANSPARENT);
    if (wmf) {
        /* a WMF has only the old pens: wide ones with round ends */
        for (int i = 0; i < 3; ++i) {
            select_new(dc, CreatePen(PS_SOLID, 6 + 4 * i, RGB(40 * i, 120, 200 - 50 * i)));
            MoveToEx(dc, 20, 60 + i * 30, NULL);
            LineTo(dc, 180, 60 + i * 30);
        }
        put_stock(dc);
        return;
    }
    for (int c = 0; c < 3; ++c) {
        select_new(dc, geometric(PS_SOLID | caps[c] | PS_JOIN_MITER, 12, RGB(40 + 70 * c, 120, 200 - 60 * c), 0, NULL));
        MoveToEx(dc, 30, 60 + c * 30, NULL);
        LineTo(dc, 170, 60 + c * 30);
        select_new(dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
        MoveToEx(dc, 30, 60 + c * 30, NULL);
        LineTo(dc, 170, 60 + c * 30);
    }
    for (int j = 0; j < 3; ++j) {
        select_new(dc, geometric(PS_SOLID | PS_ENDCAP_FLAT | joins[j], 10, RGB(0, 100 + 50 * j, 80), 0, NULL));
        POINT zig[] = {{200 + j * 65, 130}, {220 + j * 65, 60}, {240 + j * 65, 130}, {255 + j * 65, 90}};
        Polyline(dc, zig, 4);
    }
    /* user styles: a chart's series drawn dashed with round caps */
    const DWORD dash[] = {12, 6}, dashdot[] = {16, 4, 2, 4}, dots[] = {1, 3};
    select_new(dc, geometric(PS_USERSTYLE | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 4, RGB(200, 40, 40), 2, dash));
    POINT series[12];
    for (int i = 0; i < 12; ++i) series[i].x = 20 + i * 33, series[i].y = 200 - (LONG)(40 * sin(i * 0.7));
    Polyline(dc, series, 12);
    select_new(dc, geometric(PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3, RGB(40, 40, 200), 4, dashdot));
    for (int i = 0; i < 12; ++i) series[i].y += 40;
    Polyline(dc, series, 12);
    LOGBRUSH cosmetic = {BS_SOLID, RGB(0, 0, 0), 0};
    select_new(dc, ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &cosmetic, 0, NULL));
    Rectangle(dc, 5, 150, 395, 290);
    select_new(dc, ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &cosmetic, 2, dots));
    MoveToEx(dc, 5, 220, NULL);
    LineTo(dc, 395, 220);
    /* a dashed wide pen round a filled ellipse */
    select_new(dc, CreateSolidBrush(RGB(255, 230, 150)));
    select_new(dc, geometric(PS_DASH | PS_ENDCAP_SQUARE, 5, RGB(120, 60, 0), 0, NULL));
    Ellipse(dc, 300, 40, 390, 140);
    put_stock(dc);
}

/* Clipping by a path (text outline and an ellipse), by regions and by the clip rectangle
   records, as a drawing program clips a picture into a shape. */
static void stripes(HDC dc, int l, int t, int r, int b) {
    select_new(dc, GetStockObject(NULL_PEN));
    for (int y = t, i = 0; y < b; y += 8, ++i) {
        select_new(dc, CreateSolidBrush(i % 2 ? RGB(230, 80, 60) : RGB(60, 120, 220)));
        Rectangle(dc, l, y, r + 1, y + 9);
    }
}

static void scene_clipping(HDC dc, int wmf) {
    if (!wmf) {
        save_dc(dc);
        BeginPath(dc);
        Ellipse(dc, 10, 10, 130, 110);
        EndPath(dc);
        SelectClipPath(dc, RGN_COPY);
        stripes(dc, 0, 0, 140, 120);
        restore_dc(dc, -1);
        save_dc(dc);
        select_new(dc, font(L"Arial", -60, FW_BLACK, 0, 0, ANSI_CHARSET));
        SetBkMode(dc, TRANSPARENT);
        BeginPath(dc);
        text(dc, 150, 20, L"CLIP");
        EndPath(dc);
        SelectClipPath(dc, RGN_COPY);
        stripes(dc, 140, 0, 400, 120);
        restore_dc(dc, -1);
    }
    save_dc(dc);
    HRGN ring = CreateEllipticRgn(20, 130, 140, 250);
    HRGN hole = CreateEllipticRgn(50, 160, 110, 220);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    SelectClipRgn(dc, ring);
    stripes(dc, 0, 120, 160, 260);
    restore_dc(dc, -1);
    save_dc(dc);
    IntersectClipRect(dc, 170, 140, 380, 280);
    ExcludeClipRect(dc, 220, 170, 330, 250);
    stripes(dc, 150, 120, 400, 300);
    restore_dc(dc, -1);
    save_dc(dc);
    HRGN r2 = CreateRectRgn(160, 260, 400, 300);
    ExtSelectClipRgn(dc, r2, RGN_COPY);
    ExtSelectClipRgn(dc, hole, RGN_OR);
    stripes(dc, 0, 150, 400, 300);
    restore_dc(dc, -1);
    DeleteObject(ring);
    DeleteObject(hole);
    DeleteObject(r2);
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    select_new(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 170, 140, 380, 280);
    put_stock(dc);
}

/* Gradients as charts and slides paint their backgrounds and bars. */
static void scene_gradients(HDC dc, int wmf) {
    (void)wmf;
    TRIVERTEX v[4] = {
        {0, 0, 0x2000, 0x4000, 0x8000, 0}, {400, 300, 0xF000, 0xF800, 0xFF00, 0},
        {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
    GRADIENT_RECT r = {0, 1};
    GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
    for (int i = 0; i < 6; ++i) {
        const int top = 280 - (i * 43 % 200 + 50);
        TRIVERTEX bar[2] = {{40 + i * 55, top, 0xFF00, (COLOR16)(0x8000 + i * 0x1000), 0x2000, 0},
                            {80 + i * 55, 280, 0x8000, 0x2000, 0x1000, 0}};
        GradientFill(dc, bar, 2, &r, 1, GRADIENT_FILL_RECT_H);
    }
    TRIVERTEX tri[3] = {{300, 20, 0xFF00, 0, 0, 0}, {390, 120, 0, 0xFF00, 0, 0}, {250, 110, 0, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE t = {0, 1, 2};
    GradientFill(dc, tri, 3, &t, 1, GRADIENT_FILL_TRIANGLE);
    select_new(dc, font(L"Cambria", -20, FW_BOLD, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    text(dc, 20, 10, L"Quarterly revenue");
    put_stock(dc);
}

/* A table as a word processor paints it: cell shadings by ExtTextOut with only an opaque
   rectangle and no characters, then the text in Calibri and Cambria, then the rules. */
static void shade(HDC dc, COLORREF colour, int l, int t, int r, int b) {
    RECT cell = {l, t, r, b};
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &cell, NULL, 0, NULL);
}

static void scene_table_shading(HDC dc, int wmf) {
    (void)wmf;
    const wchar_t *head[] = {L"Region", L"Q1", L"Q2", L"Q3"};
    const wchar_t *rows[][4] = {{L"North", L"1,204", L"1,388", L"1,502"},
                                {L"South", L"987", L"1,020", L"1,145"},
                                {L"East", L"2,310", L"2,045", L"2,498"},
                                {L"West", L"1,674", L"1,702", L"1,810"}};
    const int cols[] = {10, 130, 220, 310, 390};
    shade(dc, RGB(68, 114, 196), 10, 10, 390, 40);
    for (int r = 0; r < 4; ++r) shade(dc, r % 2 ? RGB(255, 255, 255) : RGB(217, 226, 243), 10, 40 + r * 30, 390, 70 + r * 30);
    shade(dc, RGB(255, 242, 204), 310, 100, 390, 130);
    SetBkMode(dc, TRANSPARENT);
    select_new(dc, font(L"Cambria", -15, FW_BOLD, 0, 0, ANSI_CHARSET));
    SetTextColor(dc, RGB(255, 255, 255));
    for (int c = 0; c < 4; ++c) text(dc, cols[c] + 6, 16, head[c]);
    select_new(dc, font(L"Calibri", -15, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (c == 0) SetTextAlign(dc, TA_LEFT | TA_TOP);
            text(dc, c == 0 ? cols[0] + 6 : cols[c + 1] - 6, 46 + r * 30, rows[r][c]);
            if (c == 0) SetTextAlign(dc, TA_RIGHT | TA_TOP);
        }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(142, 170, 219)));
    for (int r = 0; r <= 5; ++r) {
        MoveToEx(dc, 10, 10 + r * 30, NULL);
        LineTo(dc, 390, 10 + r * 30);
    }
    /* a paragraph under it, in Calibri with a Cambria heading, clipped to its box */
    select_new(dc, font(L"Cambria", -18, FW_BOLD, 0, 0, ANSI_CHARSET));
    SetTextColor(dc, RGB(31, 56, 100));
    text(dc, 10, 175, L"Summary");
    select_new(dc, font(L"Calibri", -14, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetTextColor(dc, RGB(0, 0, 0));
    RECT box = {10, 200, 300, 236};
    const wchar_t *para = L"The East region\x2019s third quarter was its best so far \x2014 up 22 % on the second.";
    ExtTextOutW(dc, 10, 202, ETO_CLIPPED, &box, para, (UINT)wcslen(para), NULL);
    shade(dc, RGB(255, 255, 0), 10, 240, 90, 258);
    text(dc, 12, 241, L"highlighted");
    put_stock(dc);
}

/* A line of text in each face that office documents name. */
typedef struct {
    const wchar_t *face;
    int charset;
    const wchar_t *text;
} FontLine;

static void font_lines(HDC dc, const FontLine *lines, int count, int size) {
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < count; ++i) {
        select_new(dc, font(lines[i].face, -size, i == 1 ? FW_BOLD : FW_NORMAL, i == 4, 0, lines[i].charset));
        SetTextColor(dc, RGB(20 * i, 40, 120));
        text(dc, 10, 6 + i * (size + 8), lines[i].text);
    }
}

static void scene_fonts(HDC dc, int wmf) {
    (void)wmf;
    const FontLine lines[] = {
        {L"Calibri", ANSI_CHARSET, L"Calibri: The quick brown fox \x2013 1234"},
        {L"Cambria", ANSI_CHARSET, L"Cambria: The quick brown fox \x2013 1234"},
        {L"Segoe UI", DEFAULT_CHARSET, L"Segoe UI: The quick brown fox \x2026"},
        {L"Arial", ANSI_CHARSET, L"Arial: The quick brown fox \x20ac 99"},
        {L"Times New Roman", ANSI_CHARSET, L"Times New Roman: The quick brown fox"},
        {L"Calibri", ANSI_CHARSET, L"Calibri: \x201cquotes\x201d, caf\x00e9, na\x00efve, \x00bd"},
    };
    font_lines(dc, lines, 6, 18);
    put_stock(dc);
}

/* The symbol faces, in both the ways programs write their text: character codes as they are,
   and in the F000 private range (which a WMF, holding bytes, cannot carry). */
static void scene_symbol_fonts(HDC dc, int wmf) {
    const FontLine lines[] = {
        {L"Wingdings", SYMBOL_CHARSET, L"\x00e0\x00e8\x00fc\x00fb\x004a\x004c\x0046\x0022"},
        {L"Webdings", SYMBOL_CHARSET, L"\x0061\x0063\x0048\x0051\x0034\x0072"},
        {L"Symbol", SYMBOL_CHARSET, L"\x0061\x0062\x0067\x0064\x0070\x0053\x00a3\x00b3\x00b1"},
        {L"Wingdings", SYMBOL_CHARSET, L"\xf0e0\xf0e8\xf0fc\xf0fb\xf04a\xf04c\xf046\xf022"},
    };
    font_lines(dc, lines, wmf ? 3 : 4, 24);
    put_stock(dc);
}

/* ANSI text in double-byte code pages: the font's character set names the code page. */
static void scene_cjk_text(HDC dc, int wmf) {
    (void)wmf;
    SetBkMode(dc, TRANSPARENT);
    /* "Nihongo no tekisuto" and a katakana word, in Shift-JIS */
    const char sjis1[] = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67 abc";
    const char sjis2[] = "\x83\x4f\x83\x89\x83\x74 2024\x94\x4e";
    /* "Zhongwen wenben" and a word, in GBK */
    const char gbk1[] = "\xd6\xd0\xce\xc4\xce\xc4\xb1\xbe 123";
    const char gbk2[] = "\xcd\xbc\xb1\xed\xa3\xba\xcf\xfa\xca\xdb\xb6\xee";
    select_new(dc, font(L"MS Gothic", -20, FW_NORMAL, 0, 0, SHIFTJIS_CHARSET));
    TextOutA(dc, 10, 10, sjis1, (int)strlen(sjis1));
    select_new(dc, font(L"MS Mincho", -20, FW_NORMAL, 0, 0, SHIFTJIS_CHARSET));
    SetTextColor(dc, RGB(160, 0, 0));
    TextOutA(dc, 10, 40, sjis2, (int)strlen(sjis2));
    select_new(dc, font(L"SimSun", -20, FW_NORMAL, 0, 0, GB2312_CHARSET));
    SetTextColor(dc, RGB(0, 100, 0));
    TextOutA(dc, 10, 80, gbk1, (int)strlen(gbk1));
    select_new(dc, font(L"SimHei", -20, FW_BOLD, 0, 0, GB2312_CHARSET));
    SetTextColor(dc, RGB(0, 0, 160));
    TextOutA(dc, 10, 110, gbk2, (int)strlen(gbk2));
    /* and mixed in a chart's legend beside Latin labels */
    select_new(dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < 3; ++i) {
        select_new(dc, CreateSolidBrush(RGB(60 * i, 120, 200 - 60 * i)));
        Rectangle(dc, 10, 150 + i * 24, 24, 164 + i * 24);
    }
    select_new(dc, font(L"MS Gothic", -14, FW_NORMAL, 0, 0, SHIFTJIS_CHARSET));
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 30, 149, "\x94\x84\x8f\xe3 Sales", 10);
    TextOutA(dc, 30, 173, "\x97\x98\x89\x76 Profit", 11);
    select_new(dc, font(L"SimSun", -14, FW_NORMAL, 0, 0, GB2312_CHARSET));
    TextOutA(dc, 30, 197, "\xb3\xc9\xb1\xbe Cost", 9);
    put_stock(dc);
}

/* Many points: a line chart's series, a filled area under it, a map outline as a
   polypolygon in both fill modes, and Bezier curves. */
static void scene_polys(HDC dc, int wmf) {
    POINT area[602];
    for (int i = 0; i < 600; ++i) {
        area[i].x = 10 + i * 380 / 600;
        area[i].y = 150 - (LONG)(50 * sin(i * 0.031) + 20 * sin(i * 0.173) + 8 * cos(i * 0.9));
    }
    area[600].x = 390, area[600].y = 160;
    area[601].x = 10, area[601].y = 160;
    select_new(dc, CreateSolidBrush(RGB(190, 215, 240)));
    select_new(dc, GetStockObject(NULL_PEN));
    Polygon(dc, area, 602);
    select_new(dc, CreatePen(PS_SOLID, 2, RGB(30, 80, 160)));
    Polyline(dc, area, 600);
    /* two stars and a square with a hole, one polypolygon, alternate then winding */
    POINT shapes[5 + 5 + 4 + 4];
    int counts[] = {5, 5, 4, 4};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 5; ++i) {
            const double a = i * 4 * PI / 5 - PI / 2;
            shapes[s * 5 + i].x = (LONG)(40 + s * 70 + 30 * cos(a));
            shapes[s * 5 + i].y = (LONG)(210 + 30 * sin(a));
        }
    POINT square[8] = {{160, 180}, {220, 180}, {220, 240}, {160, 240}, {175, 195}, {205, 195}, {205, 225}, {175, 225}};
    memcpy(&shapes[10], square, sizeof square);
    select_new(dc, CreateSolidBrush(RGB(240, 180, 60)));
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    SetPolyFillMode(dc, ALTERNATE);
    PolyPolygon(dc, shapes, counts, 4);
    for (int i = 0; i < 18; ++i) shapes[i].y += 0, shapes[i].x += 0;
    SetPolyFillMode(dc, WINDING);
    for (int i = 0; i < 18; ++i) shapes[i].x += 200;
    PolyPolygon(dc, shapes, counts, 4);
    if (!wmf) {
        POINT curve[7] = {{10, 280}, {60, 240}, {110, 320}, {160, 270}, {200, 230}, {250, 330}, {300, 270}};
        select_new(dc, CreatePen(PS_SOLID, 3, RGB(180, 0, 80)));
        PolyBezier(dc, curve, 7);
        MoveToEx(dc, 300, 270, NULL);
        POINT to[3] = {{330, 240}, {360, 300}, {390, 260}};
        PolyBezierTo(dc, to, 3);
        DWORD lines[2] = {3, 3};
        POINT pp[6] = {{10, 10}, {50, 30}, {90, 10}, {110, 10}, {150, 30}, {190, 10}};
        select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 120, 0)));
        PolyPolyline(dc, pp, lines, 2);
    }
    put_stock(dc);
}

/* A pie chart with exploded slices, arcs both ways round, chords, round rectangles. */
static void scene_arcs(HDC dc, int wmf) {
    const double shares[] = {0.32, 0.21, 0.17, 0.12, 0.18};
    const COLORREF colours[] = {RGB(68, 114, 196), RGB(237, 125, 49), RGB(165, 165, 165), RGB(255, 192, 0), RGB(91, 155, 213)};
    double start = 0;
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    for (int i = 0; i < 5; ++i) {
        const double a0 = start * 2 * PI, a1 = (start + shares[i]) * 2 * PI, mid = (a0 + a1) / 2;
        const int dx = i == 1 ? (int)(10 * cos(mid)) : 0, dy = i == 1 ? (int)(-10 * sin(mid)) : 0;
        select_new(dc, CreateSolidBrush(colours[i]));
        Pie(dc, 20 + dx, 20 + dy, 180 + dx, 180 + dy, (int)(100 + 100 * cos(a0)) + dx, (int)(100 - 100 * sin(a0)) + dy,
            (int)(100 + 100 * cos(a1)) + dx, (int)(100 - 100 * sin(a1)) + dy);
        start += shares[i];
    }
    select_new(dc, CreatePen(PS_SOLID, 3, RGB(200, 0, 0)));
    Arc(dc, 200, 20, 300, 120, 300, 70, 200, 70);
    if (!wmf) SetArcDirection(dc, AD_CLOCKWISE);
    select_new(dc, CreatePen(PS_SOLID, 3, RGB(0, 0, 200)));
    Arc(dc, 210, 30, 290, 110, 290, 70, 210, 70);
    if (!wmf) SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    select_new(dc, CreateSolidBrush(RGB(150, 220, 150)));
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 80, 0)));
    Chord(dc, 310, 20, 390, 100, 390, 40, 310, 80);
    select_new(dc, CreateSolidBrush(RGB(255, 240, 200)));
    select_new(dc, CreatePen(PS_SOLID, 2, RGB(160, 100, 0)));
    RoundRect(dc, 200, 140, 390, 200, 30, 20);
    RoundRect(dc, 20, 200, 180, 290, 80, 80);
    Ellipse(dc, 230, 215, 360, 290);
    if (!wmf) {
        select_new(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
        MoveToEx(dc, 200, 250, NULL);
        AngleArc(dc, 295, 252, 30, 30, 240);
        MoveToEx(dc, 330, 120, NULL);
        ArcTo(dc, 330, 100, 390, 140, 390, 120, 330, 120);
    }
    put_stock(dc);
}

/* A chart for a monochrome printer: bars filled with each hatch, over a tinted plot area,
   with the hatches' background filled (OPAQUE) or left as it is (TRANSPARENT). */
static void hatch_bars(HDC dc, int mode) {
    const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    select_new(dc, CreateSolidBrush(RGB(220, 235, 250)));
    select_new(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 401, 301);
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    SetBkMode(dc, mode);
    for (int i = 0; i < 6; ++i) {
        SetBkColor(dc, i % 2 ? RGB(255, 255, 200) : RGB(255, 255, 255));
        select_new(dc, CreateHatchBrush(hatches[i], i < 3 ? RGB(0, 0, 160) : RGB(160, 0, 0)));
        Rectangle(dc, 20 + i * 62, 260 - (i * 41 % 170 + 60), 70 + i * 62, 261);
        Rectangle(dc, 20 + i * 62, 272, 44 + i * 62, 292); /* its legend box */
    }
    put_stock(dc);
}

static void scene_hatch_brushes(HDC dc, int wmf) {
    (void)wmf;
    hatch_bars(dc, OPAQUE);
}

static void scene_hatch_transparent(HDC dc, int wmf) {
    (void)wmf;
    hatch_bars(dc, TRANSPARENT);
}

/* A monochrome 8 x 8 pattern brush (bricks), as old office programs fill shapes; it takes
   the text colour for its 0 bits and the background colour for its 1 bits, whatever they are
   when it fills. */
static void scene_mono_pattern(HDC dc, int wmf) {
    (void)wmf;
    WORD bricks[8] = {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08};
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, bricks);
    select_new(dc, CreatePatternBrush(mono));
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(150, 40, 20));
    SetBkColor(dc, RGB(240, 220, 200));
    Rectangle(dc, 10, 10, 190, 140);
    SetTextColor(dc, RGB(0, 0, 160));
    SetBkColor(dc, RGB(255, 255, 255));
    Ellipse(dc, 210, 10, 390, 140);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 0));
    POINT roof[] = {{10, 200}, {200, 150}, {390, 200}};
    Polygon(dc, roof, 3);
    select_new(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(mono);
    put_stock(dc);
}

/* DIB pattern brushes of 32 and 24 bits a pixel, as a picture fill tiles them, and the brush
   origin moved. */
static void scene_dib_patterns(HDC dc, int wmf) {
    struct {
        BITMAPINFOHEADER h;
        DWORD px[16 * 16];
    } dots;
    dib_header(&dots.h, 16, 16, 32, sizeof dots.px);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) dots.px[y * 16 + x] = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 30 ? 0x00E04040 : 0x00F0F0FF;
    struct {
        BITMAPINFOHEADER h;
        BYTE rows[12][36];
    } stripes;
    dib_header(&stripes.h, 12, 12, 24, sizeof stripes.rows);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int on = (x + y) % 12 < 4;
            stripes.rows[y][x * 3] = on ? 40 : 230, stripes.rows[y][x * 3 + 1] = on ? 160 : 240,
            stripes.rows[y][x * 3 + 2] = on ? 60 : 220;
        }
    select_new(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    select_new(dc, CreateDIBPatternBrushPt(&dots, DIB_RGB_COLORS));
    Ellipse(dc, 10, 10, 190, 140);
    select_new(dc, CreateDIBPatternBrushPt(&stripes, DIB_RGB_COLORS));
    RoundRect(dc, 210, 10, 390, 140, 20, 20);
    if (!wmf) SetBrushOrgEx(dc, 4, 6, NULL);
    select_new(dc, CreateDIBPatternBrushPt(&dots, DIB_RGB_COLORS));
    Rectangle(dc, 10, 160, 190, 290);
    select_new(dc, CreateDIBPatternBrushPt(&stripes, DIB_RGB_COLORS));
    Rectangle(dc, 210, 160, 390, 290);
    put_stock(dc);
}

/* The raster operations of pens and brushes, as drawing programs show selections and
   rubber bands. */
static void scene_rop2(HDC dc, int wmf) {
    (void)wmf;
    /* a background of four colour bands */
    const COLORREF bands[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(60, 180, 255)};
    select_new(dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < 4; ++i) {
        select_new(dc, CreateSolidBrush(bands[i]));
        Rectangle(dc, 0, i * 75, 401, i * 75 + 76);
    }
    const int modes[] = {R2_BLACK, R2_NOTMERGEPEN, R2_MASKNOTPEN, R2_NOTCOPYPEN, R2_MASKPENNOT, R2_NOT, R2_XORPEN, R2_NOTMASKPEN,
                         R2_MASKPEN, R2_NOTXORPEN, R2_NOP, R2_MERGENOTPEN, R2_COPYPEN, R2_MERGEPENNOT, R2_MERGEPEN, R2_WHITE};
    select_new(dc, CreateSolidBrush(RGB(0, 200, 100)));
    select_new(dc, CreatePen(PS_SOLID, 3, RGB(200, 100, 0)));
    for (int i = 0; i < 16; ++i) {
        SetROP2(dc, modes[i]);
        Rectangle(dc, 6 + i * 24, 20, 26 + i * 24, 280);
    }
    SetROP2(dc, R2_COPYPEN);
    put_stock(dc);
}

/* A drawing in its own mapping: 1000 x 1000 units around a centred origin through window and
   viewport extents, with nested saved states, as a CAD or chart export lays its page. */
static void scene_mapping_anisotropic(HDC dc, int wmf) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, -500, -400, NULL);
    SetWindowExtEx(dc, 1000, 800, NULL);
    if (!wmf) {
        SetViewportOrgEx(dc, 0, 0, NULL);
        SetViewportExtEx(dc, 400, 320, NULL);
    }
    select_new(dc, CreatePen(PS_SOLID, 0, RGB(120, 120, 120)));
    for (int x = -500; x <= 500; x += 100) MoveToEx(dc, x, -400, NULL), LineTo(dc, x, 400);
    for (int y = -400; y <= 400; y += 100) MoveToEx(dc, -500, y, NULL), LineTo(dc, 500, y);
    save_dc(dc);
    select_new(dc, CreateSolidBrush(RGB(255, 200, 0)));
    select_new(dc, CreatePen(PS_SOLID, 10, RGB(0, 0, 0)));
    Ellipse(dc, -200, -200, 200, 200);
    save_dc(dc);
    SetWindowOrgEx(dc, -250, -200, NULL);
    select_new(dc, CreateSolidBrush(RGB(0, 120, 200)));
    Rectangle(dc, -100, -100, 100, 100);
    restore_dc(dc, -1);
    /* the brush and pen of the outer state again, after the inner one is gone */
    Rectangle(dc, 250, 200, 450, 350);
    save_dc(dc);
    select_new(dc, CreateSolidBrush(RGB(200, 0, 0)));
    save_dc(dc);
    select_new(dc, CreateSolidBrush(RGB(0, 160, 0)));
    restore_dc(dc, -2);
    Rectangle(dc, -450, 200, -250, 350);
    select_new(dc, font(L"Arial", -60, FW_BOLD, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    text(dc, -480, -390, L"Window 1000 x 800");
    put_stock(dc);
}

/* HIMETRIC: y grows upward, units of 0.01 mm; a chart's page as old office programs write it. */
static void scene_mapping_himetric(HDC dc, int wmf) {
    if (!wmf) SetMapMode(dc, MM_HIMETRIC);
    select_new(dc, CreatePen(PS_SOLID, 26, RGB(0, 0, 0)));
    MoveToEx(dc, 1000, -500, NULL);
    LineTo(dc, 1000, -6500);
    LineTo(dc, 10000, -6500);
    for (int i = 0; i < 6; ++i) {
        select_new(dc, CreateSolidBrush(RGB(40 * i, 100, 220 - 30 * i)));
        select_new(dc, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
        Rectangle(dc, 1500 + i * 1400, -6500 + 800 + i * 700, 2500 + i * 1400, -6500);
    }
    select_new(dc, font(L"Arial", -420, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    text(dc, 1200, -200, L"HIMETRIC page: 10.6 x 7.9 cm");
    select_new(dc, font(L"Arial", -350, FW_NORMAL, 0, 900, ANSI_CHARSET));
    text(dc, 500, -2500, L"Value");
    put_stock(dc);
}

/* TWIPS: y upward, 1440 units an inch; a word processor's frame with text. */
static void scene_mapping_twips(HDC dc, int wmf) {
    if (!wmf) SetMapMode(dc, MM_TWIPS);
    select_new(dc, CreateSolidBrush(RGB(230, 240, 255)));
    select_new(dc, CreatePen(PS_SOLID, 15, RGB(0, 60, 140)));
    RoundRect(dc, 100, -100, 5900, -4300, 400, 400);
    select_new(dc, font(L"Times New Roman", -280, FW_BOLD, 0, 0, ANSI_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 60, 140));
    text(dc, 300, -300, L"Letter in twips");
    select_new(dc, font(L"Times New Roman", -220, FW_NORMAL, 0, 0, ANSI_CHARSET));
    SetTextColor(dc, RGB(0, 0, 0));
    const wchar_t *lines[] = {L"Dear reader,", L"this frame is 4 by 3 inches,", L"its text is 11 point.", L"Kind regards"};
    for (int i = 0; i < 4; ++i) text(dc, 300, -900 - i * 330, lines[i]);
    select_new(dc, CreatePen(PS_DOT, 1, RGB(100, 100, 100)));
    MoveToEx(dc, 300, -3000, NULL);
    LineTo(dc, 5700, -3000);
    select_new(dc, CreateHatchBrush(HS_BDIAGONAL, RGB(0, 60, 140)));
    select_new(dc, CreatePen(PS_SOLID, 15, RGB(0, 60, 140)));
    Ellipse(dc, 4200, -3200, 5600, -4100);
    put_stock(dc);
}

/* A chart as Java and .NET exporters write it: a scaling world transform over the whole page
   (their units are finer than the device's), the plot clipped, series as polylines, a legend,
   and labels turned by the world transform. */
static void scene_library_chart(HDC dc, int wmf) {
    (void)wmf;
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM scale = {0.05f, 0, 0, 0.05f, 0, 0}; /* twentieths of a pixel */
    SetWorldTransform(dc, &scale);
    save_dc(dc);
    select_new(dc, CreateSolidBrush(RGB(250, 250, 250)));
    select_new(dc, CreatePen(PS_SOLID, 20, RGB(180, 180, 180)));
    Rectangle(dc, 1200, 400, 7800, 4800);
    IntersectClipRect(dc, 1200, 400, 7800, 4800);
    const COLORREF series[] = {RGB(31, 119, 180), RGB(255, 127, 14), RGB(44, 160, 44)};
    for (int s = 0; s < 3; ++s) {
        POINT pts[40];
        for (int i = 0; i < 40; ++i) {
            pts[i].x = 1200 + i * 170;
            pts[i].y = 2600 - (LONG)(1500 * sin(i * 0.2 + s) * (1 - s * 0.25)) + s * 200;
        }
        LOGBRUSH b = {BS_SOLID, series[s], 0};
        select_new(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 40, &b, 0, NULL));
        Polyline(dc, pts, 40);
    }
    restore_dc(dc, -1);
    select_new(dc, font(L"Segoe UI", -240, FW_NORMAL, 0, 0, DEFAULT_CHARSET));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    for (int v = 0; v <= 4; ++v) {
        wchar_t label[16];
        swprintf(label, 16, L"%d", v * 25);
        text(dc, 1100, 4800 - v * 1100 + 80, label);
    }
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    for (int i = 0; i < 8; ++i) {
        wchar_t label[16];
        swprintf(label, 16, L"Week %d", i + 1);
        XFORM turn = {0.707f * 0.05f, 0.707f * 0.05f, -0.707f * 0.05f, 0.707f * 0.05f,
                      (FLOAT)((1300 + i * 850) * 0.05), (FLOAT)(5000 * 0.05)};
        SetWorldTransform(dc, &turn);
        text(dc, 0, 0, label);
    }
    SetWorldTransform(dc, &scale);
    select_new(dc, font(L"Segoe UI", -300, FW_BOLD, 0, 0, DEFAULT_CHARSET));
    text(dc, 1200, 300, L"Weekly load");
    select_new(dc, font(L"Segoe UI", -220, FW_NORMAL, 0, 0, DEFAULT_CHARSET));
    select_new(dc, GetStockObject(NULL_PEN));
    const wchar_t *names[] = {L"Server A", L"Server B", L"Server C"};
    for (int s = 0; s < 3; ++s) {
        select_new(dc, CreateSolidBrush(series[s]));
        Rectangle(dc, 4700 + s * 1000, 150, 4860 + s * 1000, 310);
        text(dc, 4920 + s * 1000, 300, names[s]);
    }
    ModifyWorldTransform(dc, NULL, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    put_stock(dc);
}

static const Scene scenes[] = {
    {"embedded_icons", 400, 300, PIXELS, 0, scene_embedded_icons},
    {"text_fan", 400, 400, PIXELS, 0, scene_text_fan},
    {"text_sheared", 400, 260, PIXELS, 0, scene_text_sheared},
    {"text_escapement", 400, 300, PIXELS, 1, scene_text_escapement},
    {"stretch_modes", 400, 250, PIXELS, 1, scene_stretch_modes},
    {"stretch_halftone", 400, 250, PIXELS, 1, scene_stretch_halftone},
    {"dibits_to_device", 400, 150, PIXELS, 1, scene_dibits_to_device},
    {"regions", 400, 260, PIXELS, 1, scene_regions},
    {"pens", 400, 300, PIXELS, 1, scene_pens},
    {"clipping", 400, 300, PIXELS, 1, scene_clipping},
    {"gradients", 400, 300, PIXELS, 0, scene_gradients},
    {"table_shading", 400, 270, PIXELS, 1, scene_table_shading},
    {"fonts", 560, 160, PIXELS, 1, scene_fonts},
    {"symbol_fonts", 400, 140, PIXELS, 1, scene_symbol_fonts},
    {"cjk_text", 400, 230, PIXELS, 1, scene_cjk_text},
    {"polys", 400, 340, PIXELS, 1, scene_polys},
    {"arcs", 400, 300, PIXELS, 1, scene_arcs},
    {"hatch_brushes", 400, 300, PIXELS, 1, scene_hatch_brushes},
    {"hatch_transparent", 400, 300, PIXELS, 1, scene_hatch_transparent},
    {"mono_pattern", 400, 210, PIXELS, 1, scene_mono_pattern},
    {"dib_patterns", 400, 300, PIXELS, 1, scene_dib_patterns},
    {"rop2", 400, 300, PIXELS, 1, scene_rop2},
    {"mapping_anisotropic", 400, 320, PIXELS, 1, scene_mapping_anisotropic},
    {"mapping_himetric", 10600, 7900, HIMETRIC, 1, scene_mapping_himetric},
    {"mapping_twips", 6000, 4400, TWIPS, 1, scene_mapping_twips},
    {"library_chart", 400, 280, PIXELS, 0, scene_library_chart},
    {"ole_icon", 240, 100, PIXELS, 1, scene_ole_icon},
    {"text_alignment", 400, 220, PIXELS, 1, scene_text_alignment},
    {"justified_text", 400, 140, PIXELS, 1, scene_justified_text},
    {"java_paths", 400, 260, PIXELS, 0, scene_java_paths},
    {"rle_bitmaps", 400, 130, PIXELS, 1, scene_rle_bitmaps},
};

/* ---- recording ---------------------------------------------------------------------------- */

/* Wine 8 records every pen made by ExtCreatePen as EMR_CREATEPEN, losing its caps, joins and
   dash styles; the system records EMR_EXTCREATEPEN. So the pen's EXTLOGPEN goes into a comment
   just before the pen is selected (Wine then writes its EMR_CREATEPEN), and the file is
   rewritten afterwards with each such pair turned into the EMR_EXTCREATEPEN the system writes. */
static const char kPenTag[4] = {'Q', 'M', 'X', 'P'};

static void mark_extended_pen(HDC dc, HGDIOBJ pen) {
    if (GetObjectType(dc) != OBJ_ENHMETADC) return;
    const int size = GetObjectW(pen, 0, NULL);
    unsigned char *buffer = calloc(1, (size_t)size + 4 + 16);
    EXTLOGPEN *elp = (EXTLOGPEN *)(buffer + 16);
    GetObjectW(pen, size, elp);
    /* the comment holds the tag, then style, width, brush style, colour, hatch, entries and the
       entries, as 32-bit values in the order of the record */
    DWORD *out = malloc(4 * (7 + elp->elpNumEntries));
    memcpy(out, kPenTag, 4);
    out[1] = elp->elpPenStyle, out[2] = elp->elpWidth, out[3] = elp->elpBrushStyle, out[4] = elp->elpColor;
    out[5] = (DWORD)elp->elpHatch, out[6] = elp->elpNumEntries;
    for (DWORD i = 0; i < elp->elpNumEntries; ++i) out[7 + i] = elp->elpStyleEntry[i];
    GdiComment(dc, 4 * (7 + elp->elpNumEntries), (const BYTE *)out);
    free(out);
    free(buffer);
}

static int write_file(const char *path, const void *data, size_t size) {
    FILE *f = fopen(path, "wb");
    if (!f) return 0;
    const int ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

/* Wine leaves whatever memory held after the ends of the full name, style and script of
   EMR_EXTCREATEFONTINDIRECTW (after LOGFONTW: 64, 32 and 32 characters); cleared, the files
   come out the same on every run. */
static void clear_unused_names(unsigned char *record, DWORD length) {
    const DWORD fields[][2] = {{104, 232}, {232, 296}, {296, 360}};
    for (int f = 0; f < 3; ++f) {
        const DWORD end = fields[f][1] < length ? fields[f][1] : length;
        DWORD at = fields[f][0];
        while (at + 2 <= end && (record[at] || record[at + 1])) at += 2;
        if (at < end) memset(record + at, 0, end - at);
    }
}

/* Also clears what clear_unused_names clears. */
static int rewrite_extended_pens(const char *path) {
    FILE *f = fopen(path, "rb");
    if (!f) return 0;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char *in = malloc(size), *out = malloc(size);
    const int read = fread(in, 1, size, f) == (size_t)size;
    fclose(f);
    if (!read) return 0;
    long i = 0, o = 0;
    DWORD records = 0;
    const DWORD *pen = NULL; /* the comment's values after its tag */
    while (i + 8 <= size) {
        const DWORD type = *(const DWORD *)(in + i), length = *(const DWORD *)(in + i + 4);
        if (length < 8 || length % 4 || (long)length > size - i) return 0;
        /* EMR_GDICOMMENT: type, size, data length, data */
        if (type == EMR_GDICOMMENT && length >= 16 + 24 && memcmp(in + i + 12, kPenTag, 4) == 0) {
            pen = (const DWORD *)(in + i + 16);
        } else if (type == EMR_CREATEPEN && pen) {
            const DWORD entries = pen[5], made = 4 * (2 + 5 + 6 + entries);
            DWORD *record = (DWORD *)(out + o);
            record[0] = EMR_EXTCREATEPEN, record[1] = made;
            record[2] = *(const DWORD *)(in + i + 8); /* ihPen */
            record[3] = record[4] = record[5] = record[6] = 0; /* no DIB */
            memcpy(&record[7], pen, 4 * (6 + entries));
            o += made, ++records;
            pen = NULL;
        } else {
            memcpy(out + o, in + i, length);
            if (type == EMR_EXTCREATEFONTINDIRECTW) clear_unused_names(out + o, length);
            o += length, ++records;
        }
        i += length;
    }
    /* the header's nBytes and nRecords */
    *(DWORD *)(out + 48) = (DWORD)o;
    *(DWORD *)(out + 52) = records;
    const int ok = write_file(path, out, (size_t)o);
    free(in);
    free(out);
    return ok;
}

static int record_emf(const Scene *s, const char *dir) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s.wine.emf", dir, s->name);
    /* The frame is the scene's size in 0.01 mm; a pixel scene is drawn in the reference
       device's pixels, so its frame follows that device's resolution. */
    HDC screen = GetDC(NULL);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    RECT frame = {0, 0, MulDiv(s->width, 2540, s->units == PIXELS ? dpiX : s->units),
                  MulDiv(s->height, 2540, s->units == PIXELS ? dpiY : s->units)};
    HDC dc = CreateEnhMetaFileA(NULL, path, &frame, "Quillmere scene recorder\0scene\0");
    if (!dc) return 0;
    s->draw(dc, 0);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    if (!emf) return 0;
    DeleteEnhMetaFile(emf);
    return rewrite_extended_pens(path);
}

#pragma pack(push, 2)
typedef struct {
    DWORD key;
    WORD handle;
    SHORT left, top, right, bottom;
    WORD inch;
    DWORD reserved;
    WORD checksum;
} Placeable;
#pragma pack(pop)

static int write_placeable(const char *path, HMETAFILE mf, int width, int height, int units) {
    const UINT size = GetMetaFileBitsEx(mf, 0, NULL);
    unsigned char *file = malloc(22 + size);
    GetMetaFileBitsEx(mf, size, file + 22);
    Placeable p = {0x9AC6CDD7u, 0, 0, 0, (SHORT)width, (SHORT)height, (WORD)units, 0, 0};
    const WORD *w = (const WORD *)&p;
    for (int i = 0; i < 10; ++i) p.checksum ^= w[i];
    memcpy(file, &p, 22);
    const int ok = write_file(path, file, 22 + size);
    free(file);
    return ok;
}

/* The WMF that the system's OleMetafilePictFromIconAndLabel makes of an icon and its label,
   as office programs and RTF files keep for every object shown as an icon. (Wine's leaves
   the icon out: its DrawIcon records nothing in a metafile.) */
static int record_ole_icon_wmf(const char *dir) {
    Icon page = page_icon();
    ICONINFO info = {TRUE, 0, 0, page.mask, page.colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(page.mask);
    DeleteObject(page.colour);
    HGLOBAL made = OleMetafilePictFromIconAndLabel(icon, L"Quarterly figures.xlsx", NULL, 0);
    DestroyIcon(icon);
    if (!made) return 0;
    METAFILEPICT *pict = GlobalLock(made);
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\ole_icon_label.wine.wmf", dir);
    /* its extents are in 0.01 mm */
    const int ok = write_placeable(path, pict->hMF, pict->xExt, pict->yExt, HIMETRIC);
    DeleteMetaFile(pict->hMF);
    GlobalUnlock(made);
    GlobalFree(made);
    return ok;
}

static int record_wmf(const Scene *s, const char *dir) {
    HDC dc = CreateMetaFileA(NULL);
    if (!dc) return 0;
    /* a placeable WMF lays its page by the window; the box below gives its size */
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, NULL);
    SetWindowExtEx(dc, s->width, s->units == PIXELS ? s->height : -s->height, NULL);
    s->draw(dc, 1);
    HMETAFILE mf = CloseMetaFile(dc);
    if (!mf) return 0;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%s.wine.wmf", dir, s->name);
    const int ok = write_placeable(path, mf, s->width, s->height, s->units);
    DeleteMetaFile(mf);
    return ok;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        printf("usage: record_scenes OUT_DIR\n");
        return 2;
    }
    int failed = 0;
    for (unsigned i = 0; i < sizeof scenes / sizeof scenes[0]; ++i) {
        const Scene *s = &scenes[i];
        const int emf = record_emf(s, argv[1]), wmf = s->wmf ? record_wmf(s, argv[1]) : 1;
        printf("%s: emf %s%s\n", s->name, emf ? "written" : "FAILED",
               s->wmf ? (wmf ? ", wmf written" : ", wmf FAILED") : "");
        failed += !emf || !wmf;
    }
    const int ole = record_ole_icon_wmf(argv[1]);
    printf("ole_icon_label: wmf %s\n", ole ? "written" : "FAILED");
    failed += !ole;
    return failed ? 1 : 0;
}
