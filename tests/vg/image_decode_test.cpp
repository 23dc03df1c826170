// Decoding encoded images into RGBA textures.
#include <cstdio>
#include <filesystem>

#include "fixture.hpp"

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

std::vector<uint8_t> encode_png(int w, int h, std::vector<uint8_t> const& rgba) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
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
  std::vector<uint8_t> jpeg;
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &jpeg, 3, 2, 4, kPixels.data(), 90);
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

}  // namespace
}  // namespace quorvex::vg::test
