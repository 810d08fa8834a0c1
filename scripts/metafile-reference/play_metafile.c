/* Plays one metafile into a white W x H 32-bit top-down DIB section and writes the pixels
   as a binary PPM. Built with mingw and run under Wine, it is the reference our own player
   is compared with.
   Usage: play_metafile IN.emf|IN.wmf OUT.ppm W H
   Prints "played" or "failed: ..." and exits 0 only when playback succeeded.
   Or: play_metafile --time LIST, which times the playback of many files (time_list).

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

/* The picture in data, as an enhanced metafile (a placeable WMF converted), or NULL with why. */
static HENHMETAFILE load_metafile(unsigned char *data, long size, const char **why) {
    HENHMETAFILE emf = NULL;
    if (size >= 22 && *(DWORD *)data == 0x9AC6CDD7u) {
        /* Placeable WMF: the box and units per inch give the picture's extent in 0.01 mm. */
        const short *box = (const short *)(data + 6);
        const int inch = *(const WORD *)(data + 14);
        if (inch == 0) {
            *why = "placeable header without units per inch";
            return NULL;
        }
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
    if (!emf) *why = "metafile not accepted";
    return emf;
}

/* A memory DC holding a white top-down 32-bit DIB section of w x h; NULL when none is made. */
static HDC white_target(int w, int h, void **bits) {
    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h; /* top-down */
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    *bits = NULL;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, bits, NULL, 0);
    if (!dc || !dib || !*bits) return NULL;
    SelectObject(dc, dib);
    memset(*bits, 0xFF, (size_t)w * h * 4);
    return dc;
}

static BOOL play(HDC dc, HENHMETAFILE emf, int w, int h) {
    RECT rect = {0, 0, w, h};
    const BOOL played = EnumEnhMetaFile(dc, emf, play_record, NULL, &rect);
    GdiFlush();
    return played;
}

/* Timing: each line of the list is "W H PATH"; each file is played once to warm up, then
   again until 0.2 s or 200 plays have passed, and the least time of one play is printed as
   "MS<tab>W<tab>H<tab>PATH" (or "refused" in place of the time). All in one process, as a
   program that shows many pictures plays them. */
static int time_list(const char *list) {
    FILE *f = fopen(list, "r");
    if (!f) return fail("cannot read the list");
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    char line[4096];
    while (fgets(line, sizeof line, f)) {
        int w = 0, h = 0, at = 0;
        if (sscanf(line, "%d %d %n", &w, &h, &at) < 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) continue;
        char *path = line + at;
        path[strcspn(path, "\r\n")] = 0;
        long size = 0;
        unsigned char *data = read_file(path, &size);
        const char *why = NULL;
        HENHMETAFILE emf = data ? load_metafile(data, size, &why) : NULL;
        void *bits = NULL;
        HDC dc = emf ? white_target(w, h, &bits) : NULL;
        if (!dc) {
            printf("refused\t%d\t%d\t%s\n", w, h, path);
        } else {
            play(dc, emf, w, h);
            double least = 1e30, spent = 0;
            for (int n = 0; n < 200 && spent < 0.2; ++n) {
                LARGE_INTEGER t0, t1;
                QueryPerformanceCounter(&t0);
                play(dc, emf, w, h);
                QueryPerformanceCounter(&t1);
                const double s = (double)(t1.QuadPart - t0.QuadPart) / (double)frequency.QuadPart;
                spent += s;
                if (s < least) least = s;
            }
            printf("%.4f\t%d\t%d\t%s\n", least * 1e3, w, h, path);
            DeleteObject(GetCurrentObject(dc, OBJ_BITMAP));
            DeleteDC(dc);
        }
        fflush(stdout);
        if (emf) DeleteEnhMetaFile(emf);
        free(data);
    }
    fclose(f);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "--time") == 0) return time_list(argv[2]);
    if (argc != 5) return fail("usage: play_metafile IN OUT.ppm W H, or play_metafile --time LIST");
    const int w = atoi(argv[3]), h = atoi(argv[4]);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return fail("bad size");
    long size = 0;
    unsigned char *data = read_file(argv[1], &size);
    if (!data) return fail("cannot read input");

    const char *why = NULL;
    HENHMETAFILE emf = load_metafile(data, size, &why);
    if (!emf) return fail(why);
    void *bits = NULL;
    HDC dc = white_target(w, h, &bits);
    if (!dc) return fail("no DIB section");
    const BOOL played = play(dc, emf, w, h);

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
