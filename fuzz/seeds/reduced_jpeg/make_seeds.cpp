// Writes the seeds of fuzz_reduced_jpeg: small one-scan JPEGs of every sampling the decoder
// takes, with and without restart markers, made by libjpeg-turbo.
//   g++ -O1 -o /tmp/make_seeds make_seeds.cpp -ljpeg && /tmp/make_seeds .
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Each of the width × height × components samples mixes a horizontal ramp, a vertical ramp, an
// offset per component and a checker of 5-by-3 cells. For example, with width 33, sample x=5, y=0,
// c=0 is 38 XOR 0 XOR 0 XOR 40 = 14. Only the first component gets the sampling factors h and v. A
// restart of 0 writes no restart markers.
void write(const std::string& path, int width, int height, int components, int h, int v, int restart) {
    std::vector<unsigned char> samples(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples[(size_t(y) * width + x) * components + c] =
                    (unsigned char)((x * 255 / width) ^ (y * 97 / height) ^ (c * 60) ^ ((x / 5 + y / 3) % 2 ? 40 : 0));
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    // libjpeg's standard error manager prints the message and ends the process on a fatal error,
    // so no error path follows the calls below.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::exit(1);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults picks the component layout from in_color_space, so that must be set before
    // it. It also resets the sampling factors, so they are written after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    // The other components stay at 1×1, so the first component's h and v alone give the
    // subsampling. For example, 2,1 is 4:2:2. With one component this loop does not run.
    for (int c = 1; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.restart_interval = restart;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &samples[size_t(cinfo.next_scanline) * width * components];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    // Several sizes are not whole MCUs: 33×17 at 4:2:0 (16×16 MCUs) and 17×16 at 4:4:4 (8×8) leave
    // partial blocks at the right and bottom edges.
    write(folder + "/ycc-420-33x17.jpg", 33, 17, 3, 2, 2, 0);
    write(folder + "/ycc-422-restart-1.jpg", 40, 24, 3, 2, 1, 1);
    write(folder + "/ycc-440-restart-3.jpg", 24, 40, 3, 1, 2, 3);
    write(folder + "/ycc-444-restart-2.jpg", 17, 16, 3, 1, 1, 2);
    write(folder + "/grey-31x9.jpg", 31, 9, 1, 1, 1, 0);
}
