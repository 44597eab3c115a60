// Makes the digit strip of the director's statistics display: the characters "./0123456789" in cells
// of 12 x 32 pixels, side by side, white with the glyph coverage as alpha, written as a PNG and
// embedded as bytes in cocos2d/cocos/base/ccFPSImages.cpp.
//
//   c++ -std=c++20 -O2 tools/fpsimages/make_fps_images.cpp -o /tmp/make_fps_images \
//       $(pkg-config --cflags --libs freetype2 libpng)
//   /tmp/make_fps_images /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf \
//       > cocos2d/cocos/base/ccFPSImages.cpp

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr int kPixelSize = 20;
const std::string kCharacters = "./0123456789";

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush(png_structp) {}

bool drawStrip(const char* fontPath, std::vector<unsigned char>* rgba, int width) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath, 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, kPixelSize)) {
        return false;
    }
    const int baseline = (kCellHeight + static_cast<int>(face->size->metrics.ascender >> 6) -
                          static_cast<int>(-face->size->metrics.descender >> 6)) /
                         2;
    for (size_t i = 0; i < kCharacters.size(); ++i) {
        if (FT_Load_Char(face, static_cast<unsigned char>(kCharacters[i]), FT_LOAD_RENDER)) return false;
        const FT_GlyphSlot slot = face->glyph;
        const int left =
            static_cast<int>(i) * kCellWidth + (kCellWidth - static_cast<int>(slot->bitmap.width)) / 2;
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
            for (unsigned col = 0; col < slot->bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                const int y = top + static_cast<int>(row);
                if (x < static_cast<int>(i) * kCellWidth || x >= static_cast<int>(i + 1) * kCellWidth ||
                    y < 0 || y >= kCellHeight) {
                    continue;
                }
                unsigned char* pixel = rgba->data() + (static_cast<size_t>(y) * width + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_fps_images FONT.ttf > ccFPSImages.cpp\n");
        return 2;
    }
    const int width = kCellWidth * static_cast<int>(kCharacters.size());
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * kCellHeight * 4, 0);
    if (!drawStrip(argv[1], &rgba, width)) {
        std::fprintf(stderr, "make_fps_images: cannot draw with %s\n", argv[1]);
        return 1;
    }

    std::vector<unsigned char> encoded;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return 1;
    png_set_write_fn(png, &encoded, appendBytes, flush);
    png_set_IHDR(png, info, width, kCellHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kCellHeight; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    std::printf(
        "// The director's statistics digits: \"./0123456789\" in 12 x 32 cells, drawn with DejaVu Sans "
        "Mono\n");
    std::printf("// Bold (free licence). Made by tools/fpsimages/make_fps_images.cpp; do not edit.\n\n");
    std::printf("#include \"base/ccFPSImages.h\"\n\n");
    std::printf("namespace {\n\nconst unsigned char kFpsImagesPng[] = {");
    for (size_t i = 0; i < encoded.size(); ++i) {
        std::printf("%s0x%02x,", i % 16 == 0 ? "\n    " : " ", encoded[i]);
    }
    std::printf("\n};\n\n}  // namespace\n\n");
    std::printf("const unsigned char* cc_fps_images_png() {\n    return kFpsImagesPng;\n}\n\n");
    std::printf("unsigned int cc_fps_images_len() {\n    return sizeof(kFpsImagesPng);\n}\n");
    return 0;
}
