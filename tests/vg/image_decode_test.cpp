// Decoding encoded images into RGBA textures; memory of a decode bounded by the image's size.
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "fixture.hpp"
#include "quorvex/memory.hpp"
#include "vg/image_decode.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace quorvex::vg::test {
namespace {

// ---- Encoders for test images -----------------------------------------------------------------

using Bytes = std::vector<uint8_t>;
using Rgba = std::array<uint8_t, 4>;

void put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void png_chunk(Bytes& out, char const* type, Bytes const& data) {
  put32(out, uint32_t(data.size()));
  size_t const start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

Bytes deflate(Bytes const& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// A PNG of w x h samples given per pixel (`channels` of them, each below 2^depth), optionally
// Adam7-interlaced, with a palette for colour type 3.
struct PngSpec {
  int w, h, depth, color_type, channels;
  bool interlaced;
  std::function<uint32_t(int x, int y, int c)> sample;
  Bytes palette;  // r g b triples
};

Bytes png_file(PngSpec const& spec) {
  // Scanlines of each pass (one pass without interlacing), filter type 0, samples packed.
  struct Pass {
    int x0, y0, dx, dy;
  };
  std::vector<Pass> passes = {{0, 0, 1, 1}};
  if (spec.interlaced)
    passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  Bytes raw;
  for (Pass const& p : passes) {
    for (int y = p.y0; y < spec.h; y += p.dy) {
      if (p.x0 >= spec.w) break;
      raw.push_back(0);
      uint32_t acc = 0;
      int bits = 0;
      for (int x = p.x0; x < spec.w; x += p.dx)
        for (int c = 0; c < spec.channels; ++c) {
          acc = acc << spec.depth | spec.sample(x, y, c);
          bits += spec.depth;
          while (bits >= 8) raw.push_back(uint8_t(acc >> (bits -= 8)));
        }
      if (bits > 0) raw.push_back(uint8_t(acc << (8 - bits)));
    }
  }
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32(ihdr, uint32_t(spec.w));
  put32(ihdr, uint32_t(spec.h));
  ihdr.insert(ihdr.end(), {uint8_t(spec.depth), uint8_t(spec.color_type), 0, 0, uint8_t(spec.interlaced)});
  png_chunk(out, "IHDR", ihdr);
  if (!spec.palette.empty()) png_chunk(out, "PLTE", spec.palette);
  png_chunk(out, "IDAT", deflate(raw));
  png_chunk(out, "IEND", {});
  return out;
}

// A GIF89a with a 256-entry global palette; LZW codes stay 9 bits wide because a clear code
// follows every 200 literals.
Bytes gif_file(int w, int h, Bytes const& palette, std::function<uint8_t(int, int)> const& index) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0xF7, 0, 0};
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 8});
  Bytes codes;
  uint32_t acc = 0;
  int bits = 0;
  auto emit = [&](uint32_t code) {
    acc |= code << bits;
    for (bits += 9; bits >= 8; bits -= 8, acc >>= 8) codes.push_back(uint8_t(acc));
  };
  int run = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (run++ % 200 == 0) emit(256);
      emit(index(x, y));
    }
  emit(257);
  if (bits > 0) codes.push_back(uint8_t(acc));
  for (size_t i = 0; i < codes.size(); i += 255) {
    size_t const n = std::min<size_t>(255, codes.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), codes.begin() + long(i), codes.begin() + long(i + n));
  }
  out.insert(out.end(), {0, 0x3B});
  return out;
}

Bytes stb_written(std::function<void(stbi_write_func*, void*)> const& write) {
  Bytes out;
  write(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<Bytes*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out);
  return out;
}

Bytes read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Records the largest request the accounted allocator passes on while it is installed.
struct LargestRequest {
  size_t largest = 0;
  Allocator record{};
  LargestRequest() {
    record.alloc = [](size_t size, size_t, void* user) -> void* {
      auto* self = static_cast<LargestRequest*>(user);
      self->largest = std::max(self->largest, size);
      return std::malloc(size);
    };
    record.free = [](void* block, void*) { std::free(block); };
    record.user = this;
  }
};

Bytes encode_png(int w, int h, Bytes const& rgba) {
  return stb_written([&](stbi_write_func* f, void* c) { stbi_write_png_to_func(f, c, w, h, 4, rgba.data(), w * 4); });
}

std::vector<uint8_t> const kPixels = {255, 0,  0,  255, 0, 255, 0, 128, 0, 0, 255, 0,
                                      10,  20, 30, 40,  1, 2,   3, 4,   5, 6, 7,   8};  // 3 x 2

TEST_F(VgTest, DecodesPngIntoAnRgbaImage) {
  std::vector<uint8_t> const png = encode_png(3, 2, kPixels);
  ASSERT_FALSE(png.empty());
  int32_t const id = ctx->create_image_from_memory(png.data(), png.size(), ImageFlags::RepeatX);
  ASSERT_GT(id, 0);
  EXPECT_EQ(ctx->image_size(id), (Size{3, 2}));
  auto const& tex = rec->textures.at(id);
  EXPECT_EQ(tex.type, TextureType::Rgba);
  EXPECT_EQ(tex.pixels, kPixels);  // straight alpha, as stored
  EXPECT_TRUE(has_flag(tex.flags, ImageFlags::RepeatX));

  // The same through a file.
  auto const path = std::filesystem::temp_directory_path() / "quorvex_vg_decode_test.png";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  int32_t const from_file = ctx->create_image_from_file(path.c_str(), ImageFlags::None);
  std::filesystem::remove(path);
  ASSERT_GT(from_file, 0);
  EXPECT_EQ(rec->textures.at(from_file).pixels, kPixels);
}

TEST_F(VgTest, BadEncodedImagesGiveZero) {
  std::vector<uint8_t> const png = encode_png(3, 2, kPixels);
  std::vector<uint8_t> const truncated(png.begin(), png.begin() + long(png.size() / 2));
  std::vector<uint8_t> const garbage(100, 0x5a);
  size_t const textures = rec->textures.size();
  EXPECT_EQ(ctx->create_image_from_memory(truncated.data(), truncated.size(), ImageFlags::None), 0);
  EXPECT_EQ(ctx->create_image_from_memory(garbage.data(), garbage.size(), ImageFlags::None), 0);
  EXPECT_EQ(ctx->create_image_from_memory(nullptr, 10, ImageFlags::None), 0);
  EXPECT_EQ(ctx->create_image_from_memory(png.data(), 0, ImageFlags::None), 0);
  EXPECT_EQ(ctx->create_image_from_file("/nonexistent/quorvex.png", ImageFlags::None), 0);
  EXPECT_EQ(ctx->create_image_from_file(nullptr, ImageFlags::None), 0);

  // A header claiming an enormous image is refused before any pixel is decoded.
  std::vector<uint8_t> forged = png;
  // IHDR width and height are the big-endian words at offsets 16 and 20.
  forged[16] = 0x00, forged[17] = 0x01, forged[18] = 0x00, forged[19] = 0x00;  // 65536
  forged[20] = 0x00, forged[21] = 0x01, forged[22] = 0x00, forged[23] = 0x00;
  EXPECT_EQ(ctx->create_image_from_memory(forged.data(), forged.size(), ImageFlags::None), 0);
  EXPECT_EQ(rec->textures.size(), textures);
}

TEST_F(VgTest, JpegWithAnOversizedHuffmanTableIsRefused) {
  Bytes jpeg =
      stb_written([](stbi_write_func* f, void* c) { stbi_write_jpg_to_func(f, c, 3, 2, 4, kPixels.data(), 90); });
  ASSERT_GT(ctx->create_image_from_memory(jpeg.data(), jpeg.size(), ImageFlags::None), 0);

  // Make the first Huffman table claim 510 codes: decoding it would write past the table.
  size_t dht = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) {
      dht = i;
      break;
    }
  ASSERT_GT(dht, 0u);
  jpeg[dht + 5 + 14] = 255;  // after marker, length and class byte: the 16 code counts
  jpeg[dht + 5 + 15] = 255;
  EXPECT_EQ(ctx->create_image_from_memory(jpeg.data(), jpeg.size(), ImageFlags::None), 0);
  // The decoder also accepts extra FF bytes before the start marker.
  jpeg.insert(jpeg.begin(), {0xFF, 0xFF});
  EXPECT_EQ(ctx->create_image_from_memory(jpeg.data(), jpeg.size(), ImageFlags::None), 0);
}

// ---- Memory bound: legit images and hostile ones ---------------------------------------------

struct DecodeCase {
  std::string name;
  Bytes file;
  int w, h;
  std::function<Rgba(int x, int y)> expected;  // null: lossy, only the size is checked
};

std::vector<DecodeCase> legit_images() {
  std::vector<DecodeCase> cases;
  auto wave = [](int x, int y, int c, uint32_t max) { return uint32_t((x * 7 + y * 13 + c * 29) % (max + 1)); };
  auto add_png = [&](std::string name, PngSpec spec, std::function<Rgba(int, int)> expected) {
    cases.push_back({std::move(name), png_file(spec), spec.w, spec.h, std::move(expected)});
  };
  add_png("png rgba 8-bit", {300, 200, 8, 6, 4, false, [&](int x, int y, int c) { return wave(x, y, c, 255); }},
          [&](int x, int y) {
            return Rgba{uint8_t(wave(x, y, 0, 255)), uint8_t(wave(x, y, 1, 255)), uint8_t(wave(x, y, 2, 255)),
                        uint8_t(wave(x, y, 3, 255))};
          });
  // Sixteen bits a sample, interlaced: the most working memory per pixel of any PNG.
  add_png("png rgba 16-bit interlaced",
          {257, 131, 16, 6, 4, true, [&](int x, int y, int c) { return wave(x, y, c, 65535) * 211 % 65536; }},
          [&](int x, int y) {
            Rgba k;
            for (int c = 0; c < 4; ++c) k[size_t(c)] = uint8_t((wave(x, y, c, 65535) * 211 % 65536) >> 8);
            return k;
          });
  add_png("png grey 1-bit, one column", {1, 3000, 1, 0, 1, false, [](int, int y, int) { return uint32_t(y % 3 == 0); }},
          [](int, int y) {
            uint8_t v = y % 3 == 0 ? 255 : 0;
            return Rgba{v, v, v, 255};
          });
  add_png("png grey+alpha 16-bit, one row",
          {3000, 1, 16, 4, 2, true, [](int x, int, int c) { return uint32_t(c ? 0xFFFF : x * 20); }}, [](int x, int) {
            uint8_t v = uint8_t((x * 20) >> 8);
            return Rgba{v, v, v, 255};
          });
  Bytes palette;
  for (int i = 0; i < 16; ++i) palette.insert(palette.end(), {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)});
  add_png("png palette 4-bit",
          {97, 61, 4, 3, 1, false, [](int x, int y, int) { return uint32_t((x + y) % 16); }, palette},
          [](int x, int y) {
            int i = (x + y) % 16;
            return Rgba{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5), 255};
          });

  auto pattern = [](int w, int h, int comp) {
    Bytes px(size_t(w) * size_t(h) * size_t(comp));
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37 % 251);
    return px;
  };
  auto from_pattern = [](Bytes px, int w, int comp) {
    return [px, w, comp](int x, int y) {
      uint8_t const* p = &px[(size_t(y) * size_t(w) + size_t(x)) * size_t(comp)];
      return comp == 4 ? Rgba{p[0], p[1], p[2], p[3]} : Rgba{p[0], p[1], p[2], 255};
    };
  };
  Bytes const rgb = pattern(123, 45, 3), rgba4 = pattern(40, 30, 4);
  cases.push_back({"bmp 24-bit", stb_written([&](stbi_write_func* f, void* c) {
                     stbi_write_bmp_to_func(f, c, 123, 45, 3, rgb.data());
                   }),
                   123, 45, from_pattern(rgb, 123, 3)});
  cases.push_back({"tga rle rgba", stb_written([&](stbi_write_func* f, void* c) {
                     stbi_write_tga_to_func(f, c, 40, 30, 4, rgba4.data());
                   }),
                   40, 30, from_pattern(rgba4, 40, 4)});
  Bytes const photo = pattern(333, 3, 3), grey = pattern(5, 777, 1);
  cases.push_back({"jpeg colour, subsampled", stb_written([&](stbi_write_func* f, void* c) {
                     stbi_write_jpg_to_func(f, c, 333, 3, 3, photo.data(), 50);
                   }),
                   333, 3, nullptr});
  cases.push_back({"jpeg colour, full chroma", stb_written([&](stbi_write_func* f, void* c) {
                     stbi_write_jpg_to_func(f, c, 333, 3, 3, photo.data(), 95);
                   }),
                   333, 3, nullptr});
  cases.push_back({"jpeg grey", stb_written([&](stbi_write_func* f, void* c) {
                     stbi_write_jpg_to_func(f, c, 5, 777, 1, grey.data(), 80);
                   }),
                   5, 777, nullptr});

  Bytes gif_palette;
  for (int i = 0; i < 256; ++i) gif_palette.insert(gif_palette.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
  cases.push_back(
      {"gif", gif_file(150, 70, gif_palette, [](int x, int y) { return uint8_t(x * y); }), 150, 70, [](int x, int y) {
         uint8_t i = uint8_t(x * y);
         return Rgba{i, uint8_t(i * 3), uint8_t(255 - i), 255};
       }});
  return cases;
}

// Every kind of image the decoder reads still decodes in full under the memory bound.
TEST(ImageDecode, ImagesOfEveryKindDecodeWithinTheirMemoryBound) {
  for (DecodeCase const& k : legit_images()) {
    SCOPED_TRACE(k.name);
    DecodedImage image;
    ASSERT_TRUE(decode_image(k.file.data(), k.file.size(), kMaxDecodedPixels, image));
    ASSERT_EQ(image.w, k.w);
    ASSERT_EQ(image.h, k.h);
    if (k.expected) {
      int wrong = 0;
      for (int y = 0; y < k.h; ++y)
        for (int x = 0; x < k.w; ++x) {
          uint8_t const* p = image.pixels + (size_t(y) * size_t(k.w) + size_t(x)) * 4;
          wrong += Rgba{p[0], p[1], p[2], p[3]} == k.expected(x, y) ? 0 : 1;
        }
      EXPECT_EQ(wrong, 0);
    }
    free_decoded_image(image);
  }
}

// Files whose lengths claim far more than a small image can use: a PNG chunk length past the
// end of the file (the decoder would ask for 2 GiB), and image data that inflates to 16 MB for
// a 5 x 3 image. Both are refused, or decoded, without a request beyond the image's bound.
TEST(ImageDecode, ClaimsBeyondTheDeclaredSizeAreRefusedBeforeAllocating) {
  Bytes inflates(size_t(16) << 20, 0);
  Bytes bomb = png_file({5, 3, 8, 6, 4, false, [](int, int, int) { return 0u; }});
  // Replace the image data by 16 MB of zeros, compressed to a few kilobytes.
  Bytes const head(bomb.begin(), bomb.begin() + 33);  // signature and IHDR
  bomb = head;
  png_chunk(bomb, "IDAT", deflate(inflates));
  png_chunk(bomb, "IEND", {});
  struct Case {
    char const* name;
    Bytes file;
  } const cases[] = {{"chunk length past the end",
                      read_file(std::string(QUORVEX_TEST_DATA) + "/images/png_chunk_length_past_end.png")},
                     {"image data inflating far past the image", bomb}};
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_FALSE(k.file.empty());
    static LargestRequest spy;  // outlives every block it hands out
    spy.largest = 0;
    Allocator const* previous = mem::set_allocator(&spy.record);
    DecodedImage image;
    bool const decoded = decode_image(k.file.data(), k.file.size(), kMaxDecodedPixels, image);
    mem::set_allocator(previous);
    EXPECT_LT(spy.largest, size_t(8) << 20);
    if (decoded) {
      EXPECT_EQ(image.w, 5);
      EXPECT_EQ(image.h, 3);
    }
    free_decoded_image(image);
  }
}

}  // namespace
}  // namespace quorvex::vg::test
