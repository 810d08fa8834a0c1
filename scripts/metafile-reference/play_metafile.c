/* Plays one metafile into a white W x H 32-bit top-down DIB section and writes the pixels
   as a binary PPM. Built with mingw and run under Wine, it is the reference our own player
   is compared with.
   Usage: play_metafile IN.emf|IN.wmf OUT.ppm W H
   Prints "played" or "failed: ..." and exits 0 only when playback succeeded.

   One record Wine's playback gets wrong is made here instead: EMR_EXTCREATEPEN without a
   DIB (a solid, hatched or hollow brush, as Inkscape writes for every stroke) leaves its
   handle empty in Wine 8, so strokes fall back to whatever pen was selected before (a red
   1-pixel cosmetic pen draws black). We create that pen with ExtCreatePen from the record's
   own fields and let Wine play every other record. */
/* (A WMF's embedded EMF is left out too: see drop_embedded_emf.) */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char *read_file(const char *path, long *size) {
    FILE *f = fopen(path, "rb");
    if (!f) return NULL;
    fseek(f, 0, SEEK_END);
    *size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char *data = malloc(*size > 0 ? *size : 1);
    if (data && fread(data, 1, *size, f) != (size_t)*size) { free(data); data = NULL; }
    fclose(f);
    return data;
}

static int fail(const char *why) { printf("failed: %s\n", why); return 1; }

static int pens_made = 0;
static int comments_dropped = 0;

/* A WMF may carry an EMF in META_ESCAPE MFCOMMENT records marked "WMFC"; SetWinMetaFileBits
   then converts that EMF and ignores the WMF's own records, while PlayMetaFile (what plays a
   WMF picture) draws the records. The reference is of the records, so those escapes go. */
static DWORD drop_embedded_emf(unsigned char *wmf, DWORD size) {
    if (size < 18) return size;
    DWORD in = (DWORD)(*(const WORD *)(wmf + 2)) * 2, out = in;
    if (in < 18 || in > size) return size;
    while (in + 6 <= size) {
        const DWORD words = *(const DWORD *)(wmf + in);
        const WORD function = *(const WORD *)(wmf + in + 4);
        if (words < 3 || words > (size - in) / 2) break;
        const int embedded = function == 0x0626 && words * 2 >= 14 && *(const WORD *)(wmf + in + 6) == 0x000F &&
                             *(const DWORD *)(wmf + in + 10) == 0x43464D57u;
        if (embedded)
            ++comments_dropped;
        else {
            memmove(wmf + out, wmf + in, words * 2);
            out += words * 2;
        }
        in += words * 2;
        if (function == 0) break;
    }
    *(DWORD *)(wmf + 6) = out / 2; /* mtSize in words */
    return out;
}

/* EMR_EXTCREATEPEN: ihPen, offBmi, cbBmi, offBits, cbBits, then the EXTLOGPEN32: style,
   width, brush style, colour, hatch, number of style entries, the entries. */
static HPEN pen_from_record(const ENHMETARECORD *record) {
    const DWORD *d = record->dParm;
    const DWORD words = (record->nSize - 8) / 4;
    if (words < 11 || d[2] != 0 || d[4] != 0) return NULL; /* a DIB pattern: Wine's own way */
    const DWORD entries = d[10];
    if (entries > words - 11) return NULL;
    LOGBRUSH brush = {d[7], d[8], d[9]};
    const DWORD style = d[5];
    return ExtCreatePen(style, d[6], &brush, (style & PS_STYLE_MASK) == PS_USERSTYLE ? entries : 0,
                        (style & PS_STYLE_MASK) == PS_USERSTYLE && entries ? &d[11] : NULL);
}

static int CALLBACK play_record(HDC dc, HANDLETABLE *table, const ENHMETARECORD *record, int handles,
                                LPARAM unused) {
    (void)unused;
    if (record->iType == EMR_EXTCREATEPEN && record->nSize >= 12 && record->dParm[0] < (DWORD)handles) {
        HPEN pen = pen_from_record(record);
        if (pen) {
            if (table->objectHandle[record->dParm[0]]) DeleteObject(table->objectHandle[record->dParm[0]]);
            table->objectHandle[record->dParm[0]] = pen;
            ++pens_made;
            return 1;
        }
    }
    PlayEnhMetaFileRecord(dc, table, record, handles);
    return 1; /* as PlayEnhMetaFile: a record that fails does not end playback */
}

int main(int argc, char **argv) {
    if (argc != 5) return fail("usage: play_metafile IN OUT.ppm W H");
    const int w = atoi(argv[3]), h = atoi(argv[4]);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return fail("bad size");
    long size = 0;
    unsigned char *data = read_file(argv[1], &size);
    if (!data) return fail("cannot read input");

    HENHMETAFILE emf = NULL;
    if (size >= 22 && *(DWORD *)data == 0x9AC6CDD7u) {
        /* Placeable WMF: the box and units per inch give the picture's extent in 0.01 mm. */
        const short *box = (const short *)(data + 6);
        const int inch = *(const WORD *)(data + 14);
        if (inch == 0) return fail("placeable header without units per inch");
        METAFILEPICT mfp;
        mfp.mm = MM_ANISOTROPIC;
        mfp.xExt = MulDiv(abs(box[2] - box[0]), 2540, inch);
        mfp.yExt = MulDiv(abs(box[3] - box[1]), 2540, inch);
        mfp.hMF = NULL;
        const DWORD records = drop_embedded_emf(data + 22, (DWORD)(size - 22));
        emf = SetWinMetaFileBits(records, data + 22, NULL, &mfp);
    } else {
        emf = SetEnhMetaFileBits((UINT)size, data);
    }
    if (!emf) return fail("metafile not accepted");

    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h; /* top-down */
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void *bits = NULL;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!dc || !dib || !bits) return fail("no DIB section");
    SelectObject(dc, dib);
    memset(bits, 0xFF, (size_t)w * h * 4);

    RECT rect = {0, 0, w, h};
    const BOOL played = EnumEnhMetaFile(dc, emf, play_record, NULL, &rect);
    GdiFlush();

    FILE *out = fopen(argv[2], "wb");
    if (!out) return fail("cannot write output");
    fprintf(out, "P6\n%d %d\n255\n", w, h);
    const unsigned char *px = bits;
    unsigned char *row = malloc((size_t)w * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char *p = px + ((size_t)y * w + x) * 4; /* B, G, R, X */
            row[x * 3] = p[2];
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[0];
        }
        fwrite(row, 1, (size_t)w * 3, out);
    }
    fclose(out);
    if (!played) return fail("EnumEnhMetaFile returned false");
    printf("played (%d pens made by ExtCreatePen, %d embedded EMF comments dropped)\n", pens_made,
           comments_dropped);
    return 0;
}
