// The gfx layer on a real OpenGL context: handles, error reports, buffers, textures, state, passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfx.hpp"
#include "gl_harness.hpp"
#include "quorvex/log.hpp"

namespace quorvex::gfx {
namespace {

using test::color_near;
using test::Rgba;

// Positions in target pixels (top-left origin); colour or texture chosen by a uniform.
constexpr char kVs[] = R"(#version 330 core
layout(std140) uniform Params { vec4 color; vec4 view; vec4 mode; };
in vec2 pos;
in vec2 uv;
out vec2 fuv;
void main() {
    fuv = uv;
    gl_Position = vec4(2.0 * pos.x / view.x - 1.0, 1.0 - 2.0 * pos.y / view.y, 0.0, 1.0);
}
)";

// mode.x picks the output: 1 samples the texture, 2 shows its red channel alone so that
// one-channel textures can be checked, and other values paint the flat colour. The Params block
// repeats the vertex shader's declaration, because both stages share it by name and the two must
// match.
constexpr char kFs[] = R"(#version 330 core
layout(std140) uniform Params { vec4 color; vec4 view; vec4 mode; };
uniform sampler2D tex;
in vec2 fuv;
out vec4 out_color;
void main() {
    if (mode.x == 1.0) out_color = texture(tex, fuv);
    else if (mode.x == 2.0) out_color = vec4(texture(tex, fuv).r, 0.0, 0.0, 1.0);
    else out_color = color;
}
)";

// Mirrors the std140 block byte for byte: three vec4 of 16 bytes, 48 in all, with no padding
// between them. A new field must be added to both shaders in the same place.
struct Params {
  float color[4];
  float view[4];
  float mode[4];
};

// 16 bytes, with the position at offset 0 and uv at offset 8; pipeline_desc() repeats these
// offsets by hand.
struct V {
  float x, y, u, v;
};

// Fixture for the tests below: a 64 x 64 target and one program, from which pipeline_desc() builds
// pipelines. Tests usually make a stream buffer and a pipeline, open a pass, call draw(), end the
// pass and compare pixels read back from the target.
class DeviceTest : public test::GlTest {
 protected:
  DeviceTest() : GlTest(64, 64) {}

  void SetUp() override {
    GlTest::SetUp();
    // A fatal failure in the base SetUp() returns from that function alone, so it has to be
    // checked here before the device is used.
    if (HasFatalFailure()) return;
    program_ = device().make_program(program_desc(kFs));
    ASSERT_TRUE(is_set(program_)) << device().last_error();
  }

  // The fragment source is a parameter so that the failure tests can swap in a broken shader and
  // keep everything else valid.
  static ProgramDesc program_desc(char const* fs) {
    ProgramDesc p;
    p.vertex_source = kVs;
    p.fragment_source = fs;
    p.attributes[0] = "pos";
    p.attributes[1] = "uv";
    p.uniform_blocks[0] = {"Params", sizeof(Params)};
    p.textures[0] = "tex";
    p.label = "test-program";
    return p;
  }

  // Reads program_, so it is of use once SetUp() has run. The default strip matches the vertex
  // order of quad(); tests change single fields of the result to try one state at a time.
  PipelineDesc pipeline_desc(Primitive primitive = Primitive::TriangleStrip) const {
    PipelineDesc p;
    p.program = program_;
    p.stride = sizeof(V);
    p.attributes[0] = {VertexFormat::Float2, 0, true};
    p.attributes[1] = {VertexFormat::Float2, 8, true};
    p.primitive = primitive;
    return p;
  }

  // A rectangle as a strip, uv 0..1 from its top-left corner.
  static std::vector<V> quad(float x, float y, float w, float h) {
    // Top left, top right, bottom left, bottom right: in this order a strip's two triangles share
    // the diagonal and fill the rectangle.
    return {{x, y, 0, 0}, {x + w, y, 1, 0}, {x, y + h, 0, 1}, {x + w, y + h, 1, 1}};
  }

  // Passes the target size in view, which the vertex shader divides by to turn pixels into clip
  // space. Mode 0 paints the flat colour.
  Params params(float r, float g, float b, float a, float mode = 0) const {
    return {{r, g, b, a}, {float(width_), float(height_), 0, 0}, {mode, 0, 0, 0}};
  }

  Buffer stream(uint64_t bytes) {
    return device().make_buffer({.size = bytes, .usage = BufferUsage::Stream, .label = "test-stream"});
  }

  // Appends the vertices and draws them with the given pipeline and uniforms.
  void draw(Buffer buffer, std::vector<V> const& vs, Pipeline pipe, Params const& p, Texture tex = {},
            Sampler sampler = {}) {
    // Needs an open pass. An ASSERT in here ends this helper but not the calling test, which goes
    // on with its next statement.
    int64_t offset = device().append_buffer(buffer, vs.data(), vs.size() * sizeof(V));
    ASSERT_GE(offset, 0) << device().last_error();
    ASSERT_TRUE(device().apply_pipeline(pipe)) << device().last_error();
    // Follows apply_pipeline() because uniforms are refused while no pipeline is applied, as the
    // last test of this file checks.
    ASSERT_TRUE(device().apply_uniforms(0, &p, sizeof(p)));
    Bindings b;
    b.vertex_buffer = buffer;
    // The append may land anywhere in the buffer. Binding at its offset lets the draw below count
    // its vertices from 0.
    b.vertex_offset = uint64_t(offset);
    b.textures[0] = tex;
    b.samplers[0] = sampler;
    ASSERT_TRUE(device().apply_bindings(b));
    device().draw(0, int32_t(vs.size()));
  }

  Program program_;
};

// ---- handles -------------------------------------------------------------------------------

TEST_F(DeviceTest, DestroyedHandlesStayInvalidWhenTheirSlotIsReused) {
  Texture a = device().make_texture({.width = 4, .height = 4, .format = PixelFormat::R8});
  ASSERT_TRUE(device().valid(a));
  device().destroy(a);
  EXPECT_FALSE(device().valid(a));

  Texture b = device().make_texture({.width = 8, .height = 8, .format = PixelFormat::RGBA8});
  ASSERT_TRUE(device().valid(b));
  // The low 16 bits of an id name the slot and the bits above them differ between uses. That is
  // how a stale handle is told apart from the live one in the same slot.
  EXPECT_EQ(a.id & 0xffff, b.id & 0xffff) << "the freed slot is reused";
  EXPECT_NE(a.id, b.id) << "with a new generation";
  EXPECT_FALSE(device().valid(a));

  std::vector<uint8_t> texels(4 * 4 * 4, 255);
  // The update would fit the new 8 x 8 texture in size, so it is the outdated handle that must
  // cause the refusal.
  EXPECT_FALSE(device().update_texture(a, 0, 0, 4, 4, texels.data()));
  EXPECT_FALSE(device().last_error().empty());
  device().destroy(a);  // stale: must leave b alone
  EXPECT_TRUE(device().valid(b));
  int32_t w = 0, h = 0;
  EXPECT_TRUE(device().texture_size(b, &w, &h));
  EXPECT_EQ(w, 8);

  Buffer buf = stream(64);
  device().destroy(buf);
  Buffer buf2 = stream(64);
  EXPECT_FALSE(device().valid(buf));
  // Buffers follow the same rule: the old handle gets -1 although buf2 is alive and has room.
  EXPECT_EQ(device().append_buffer(buf, texels.data(), 16), -1);
  EXPECT_GE(device().append_buffer(buf2, texels.data(), 16), 0);
  EXPECT_FALSE(device().valid(Texture{}));
  // A made-up id, slot 5 with 1 in the upper bits, for which this test never created a pipeline.
  EXPECT_FALSE(device().valid(Pipeline{0x00010005}));
}

TEST_F(DeviceTest, LiveCountsFollowCreationAndDestruction) {
  // The fixture already holds resources of its own, so the test compares differences and not
  // absolute counts.
  ResourceCounts before = device().live_counts();
  Sampler s = device().make_sampler({});
  Pipeline p = device().make_pipeline(pipeline_desc());
  ASSERT_TRUE(is_set(p));
  EXPECT_EQ(device().live_counts().samplers, before.samplers + 1);
  EXPECT_EQ(device().live_counts().pipelines, before.pipelines + 1);
  device().destroy(s);
  device().destroy(p);
  // Destroying the same handle again must not count twice; otherwise the total would end one below
  // where it began.
  device().destroy(p);
  EXPECT_EQ(device().live_counts().samplers, before.samplers);
  EXPECT_EQ(device().live_counts().pipelines, before.pipelines);
}

// ---- failures are reported ---------------------------------------------------------------------

struct LogCapture {
  LogCapture() {
    // The handler captures this, so the object has to stay in place while installed. The text is
    // copied into a string, which keeps it beyond the call.
    set_log_handler([this](LogRecord const& r) {
      if (r.level == LogLevel::Error) errors.emplace_back(r.text);
    });
  }
  // Removes the handler before errors is destroyed, so that later log records do not reach a dead
  // object. An empty handler is set, not whichever one was there before.
  ~LogCapture() { set_log_handler({}); }
  std::vector<std::string> errors;
};

TEST_F(DeviceTest, ShaderCompileErrorIsReportedWithTheCompilerLog) {
  LogCapture log;
  ProgramDesc bad = program_desc("#version 330 core\nout vec4 c;\nvoid main() { c = undefined_name; }\n");
  Program p = device().make_program(bad);
  EXPECT_FALSE(is_set(p));
  // Copied because last_error() returns a view, and the text is compared again further down.
  std::string error(device().last_error());
  EXPECT_NE(error.find("fragment shader compile failed"), std::string::npos) << error;
  EXPECT_NE(error.find("test-program"), std::string::npos) << error;
  // Neither the label nor the stage name contains this identifier, so finding it shows that the
  // driver's own message was passed along.
  EXPECT_NE(error.find("undefined_name"), std::string::npos) << "compiler log missing: " << error;
  ASSERT_FALSE(log.errors.empty());
  EXPECT_EQ(log.errors.back(), error);
  // A pipeline over the failed program is refused too, without throwing.
  PipelineDesc pd = pipeline_desc();
  pd.program = p;
  EXPECT_FALSE(is_set(device().make_pipeline(pd)));
}

TEST_F(DeviceTest, LinkErrorAndUndersizedUniformBlockAreReported) {
  // Compiles, but a stage without main() cannot link.
  ProgramDesc mismatch = program_desc("#version 330 core\nout vec4 c;\nvoid helper() { c = vec4(1.0); }\n");
  EXPECT_FALSE(is_set(device().make_program(mismatch)));
  EXPECT_NE(device().last_error().find("link failed"), std::string_view::npos) << device().last_error();

  ProgramDesc small = program_desc(kFs);
  // The shaders are the working pair from SetUp(), so the declared size, 16 bytes against the
  // block's 48, is the one thing wrong.
  small.uniform_blocks[0].size = 16;  // the block holds three vec4
  EXPECT_FALSE(is_set(device().make_program(small)));
  EXPECT_NE(device().last_error().find("uniform block"), std::string_view::npos) << device().last_error();
}

TEST_F(DeviceTest, IncompleteFramebuffersAreReported) {
  LogCapture log;
  EXPECT_FALSE(is_set(device().make_framebuffer({})));
  EXPECT_NE(device().last_error().find("missing attachment"), std::string_view::npos) << device().last_error();

  Texture depth = device().make_texture({.width = 16, .height = 16, .format = PixelFormat::Depth24Stencil8});
  Texture color = device().make_texture({.width = 16, .height = 16, .format = PixelFormat::RGBA8});
  Texture other = device().make_texture({.width = 32, .height = 16, .format = PixelFormat::Depth24Stencil8});
  // A depth format cannot serve as a colour attachment.
  EXPECT_FALSE(is_set(device().make_framebuffer({.color = depth, .label = "depth-as-color"})));
  EXPECT_NE(device().last_error().find("framebuffer incomplete"), std::string_view::npos) << device().last_error();
  // Both formats are right here, but the depth texture is 32 wide and the colour texture 16.
  EXPECT_FALSE(is_set(device().make_framebuffer({.color = color, .depth_stencil = other})));
  EXPECT_NE(device().last_error().find("size"), std::string_view::npos) << device().last_error();
  // Three refused framebuffers, three log entries: each failure is reported exactly once.
  EXPECT_EQ(log.errors.size(), 3u);

  // Pairs the same colour and depth textures correctly, which shows that the refusals came from
  // the combinations and not from the textures.
  Framebuffer ok = device().make_framebuffer({.color = color, .depth_stencil = depth});
  EXPECT_TRUE(is_set(ok)) << device().last_error();
  // Passes on bad targets fail instead of drawing somewhere else.
  device().destroy(ok);
  PassDesc pass;
  pass.framebuffer = ok;
  EXPECT_FALSE(device().begin_pass(pass));
  // A refused begin_pass() must not leave a pass open, so no end_pass() is due.
  EXPECT_FALSE(device().in_pass());
}

// ---- stream buffers --------------------------------------------------------------------------

TEST_F(DeviceTest, AppendsWithinAFrameLandAtDistinctOffsetsAndRestartAfterCommit) {
  Buffer b = stream(1024);
  std::vector<uint8_t> data(300, 7);
  int64_t o1 = device().append_buffer(b, data.data(), 100);
  // An odd length, so that the next append cannot simply start where this one ends. If o2 is 100,
  // the data ends at 201 and the next multiple of 4 is 204.
  int64_t o2 = device().append_buffer(b, data.data(), 101);
  int64_t o3 = device().append_buffer(b, data.data(), 300);
  EXPECT_EQ(o1, 0);
  EXPECT_GE(o2, 100);
  EXPECT_GE(o3, o2 + 101);
  EXPECT_EQ(o3 % 4, 0);
  // The position is the end of the last append, without rounding.
  EXPECT_EQ(device().append_position(b), uint64_t(o3 + 300));
  // The source vector holds just 300 bytes, so the size has to be rejected before anything is
  // copied.
  EXPECT_EQ(device().append_buffer(b, data.data(), 2048), -1) << "larger than the buffer";

  // commit() ends the frame, and the next append starts again at offset 0.
  device().commit();
  EXPECT_EQ(device().append_position(b), 0u);
  EXPECT_EQ(device().append_buffer(b, data.data(), 64), 0);

  Buffer dynamic = device().make_buffer({.size = 64, .usage = BufferUsage::Dynamic});
  EXPECT_EQ(device().append_buffer(dynamic, data.data(), 16), -1) << "only stream buffers take appends";
  EXPECT_TRUE(device().update_buffer(dynamic, data.data(), 64));
  // One byte more than the buffer holds: an update that does not fit is refused, not cut short.
  EXPECT_FALSE(device().update_buffer(dynamic, data.data(), 65));
}

TEST_F(DeviceTest, DrawsKeepTheirVerticesWhenLaterAppendsRestartTheBuffer) {
  // Room for two quads: the third append starts the buffer over while the first two quads'
  // draws are already issued.
  Buffer b = stream(2 * 4 * sizeof(V) + 8);
  Pipeline pipe = device().make_pipeline(pipeline_desc());
  ASSERT_TRUE(begin_target_pass());
  draw(b, quad(0, 0, 20, 20), pipe, params(1, 0, 0, 1));
  draw(b, quad(22, 0, 20, 20), pipe, params(0, 1, 0, 1));
  // The buffer has 2 * 4 * 16 + 8 = 136 bytes and two quads use 128. The 8 left over cannot take
  // the third quad's 64, so its append has to start over.
  int64_t before = device().append_position(b);
  draw(b, quad(44, 0, 20, 20), pipe, params(0, 0, 1, 1));
  EXPECT_LT(device().append_position(b), uint64_t(before)) << "the third append should have restarted";
  device().end_pass();
  auto const& px = read_target();
  // The three samples lie near the middle of each quad. Red or green would be missing here if the
  // restarted append had overwritten vertices that the earlier draws still needed.
  EXPECT_TRUE(color_near(px, 10, 10, {255, 0, 0, 255}, 1));
  EXPECT_TRUE(color_near(px, 32, 10, {0, 255, 0, 255}, 1));
  EXPECT_TRUE(color_near(px, 54, 10, {0, 0, 255, 255}, 1));
  EXPECT_TRUE(color_near(px, 10, 40, {0, 0, 0, 0}, 0));
}

// ---- uniform ring --------------------------------------------------------------------------

// The frame size goes up once in its own block; each quad's colour in another. A pass needing
// several rings' worth of colour blocks keeps the once-applied block and every colour.
TEST_F(DeviceTest, UniformBlocksOutlastARingThatRunsOutMidPass) {
  constexpr char kVs2[] = R"(#version 330 core
layout(std140) uniform View { vec4 view; };
in vec2 pos;
void main() { gl_Position = vec4(2.0 * pos.x / view.x - 1.0, 1.0 - 2.0 * pos.y / view.y, 0.0, 1.0); }
)";
  constexpr char kFs2[] = R"(#version 330 core
layout(std140) uniform Paint { vec4 color; };
out vec4 out_color;
void main() { out_color = color; }
)";
  ProgramDesc pd;
  pd.vertex_source = kVs2;
  pd.fragment_source = kFs2;
  pd.attributes[0] = "pos";
  pd.uniform_blocks[0] = {"View", 16};
  pd.uniform_blocks[1] = {"Paint", 16};
  Program two_blocks = device().make_program(pd);
  ASSERT_TRUE(is_set(two_blocks)) << device().last_error();
  PipelineDesc pipe_desc = pipeline_desc();
  pipe_desc.program = two_blocks;
  // This vertex shader has no uv input, so the second attribute is switched off; the stride stays
  // 16 because the vertices are still of type V.
  pipe_desc.attributes[1] = {};
  Pipeline pipe = device().make_pipeline(pipe_desc);
  // 4,096 one-pixel quads, one colour block each: far more than the default 64 KB ring holds.
  std::vector<V> vs;
  for (int i = 0; i < 64 * 64; ++i) {
    auto const q = quad(float(i % 64), float(i / 64), 1, 1);
    vs.insert(vs.end(), q.begin(), q.end());
  }
  // Holds exactly one frame of vertices, 16384 of 16 bytes, so the second frame fits because
  // commit() has reset the position.
  Buffer b = stream(vs.size() * sizeof(V));
  // Gives each pixel a colour of its own, so a block that was overwritten or mixed up shows. Quad
  // 130 lies at x 2, y 2 and gets {8, 8, 99, 255}; the largest channel value, 63 * 4 = 252, still
  // fits a byte.
  auto color_of = [](int i) { return Rgba{uint8_t(i % 64 * 4), uint8_t(i / 64 * 4), 99, 255}; };
  // The second round checks that the uniform ring also works when it starts a frame after having
  // run out in the one before.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(begin_target_pass());
    int64_t const offset = device().append_buffer(b, vs.data(), vs.size() * sizeof(V));
    ASSERT_GE(offset, 0);
    ASSERT_TRUE(device().apply_pipeline(pipe));
    float const view[4] = {float(width_), float(height_), 0, 0};
    // Applied once per pass and never repeated in the loop. If it were lost when the ring runs
    // out, the later quads would land in the wrong place.
    ASSERT_TRUE(device().apply_uniforms(0, view, sizeof(view)));
    Bindings bind;
    bind.vertex_buffer = b;
    bind.vertex_offset = uint64_t(offset);
    ASSERT_TRUE(device().apply_bindings(bind));
    for (int i = 0; i < 64 * 64; ++i) {
      Rgba const k = color_of(i);
      float const color[4] = {k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, 1};
      // The colours alone are 4096 * 16 = 65536 bytes, so the ring is used up before the view
      // block or any alignment padding is counted.
      ASSERT_TRUE(device().apply_uniforms(1, color, sizeof(color)));
      // The vertices were appended in one piece, so quad i starts at vertex 4 * i; quad 130 starts
      // at 520.
      device().draw(i * 4, 4);
    }
    device().end_pass();
    auto const& px = read_target();
    int wrong = 0;
    // Counts the wrong pixels and checks the sum once, so a broken ring gives one failure instead
    // of thousands.
    for (int i = 0; i < 64 * 64; ++i) wrong += color_near(px, i % 64, i / 64, color_of(i), 1) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    device().commit();
  }
}

// ---- passes: top-left convention -------------------------------------------------------------

TEST_F(DeviceTest, ViewportAndScissorCountFromTheTopLeft) {
  Buffer b = stream(4096);
  Pipeline pipe = device().make_pipeline(pipeline_desc());
  ASSERT_TRUE(begin_target_pass());
  // The whole frame squeezed into the top-left quadrant.
  device().apply_viewport(0, 0, 32, 32);
  // The quad covers the whole 64 x 64 frame in its own coordinates; the viewport alone shrinks it
  // to 32 x 32.
  draw(b, quad(0, 0, 64, 64), pipe, params(1, 0, 0, 1));
  // Full viewport, clipped to the top-right quadrant.
  device().apply_viewport(0, 0, 64, 64);
  // Leaves x 32 to 63 and y 0 to 31 open, so the full-size green quad must not touch the red
  // quadrant beside it.
  device().apply_scissor(32, 0, 32, 32);
  draw(b, quad(0, 0, 64, 64), pipe, params(0, 1, 0, 1));
  device().end_pass();
  auto const& px = read_target();
  EXPECT_TRUE(color_near(px, 5, 5, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(color_near(px, 60, 5, {0, 255, 0, 255}, 0));
  // The lower half stays at the clear colour. If y were counted from the bottom, the two quads
  // would appear here.
  EXPECT_TRUE(color_near(px, 5, 60, {0, 0, 0, 0}, 0));
  EXPECT_TRUE(color_near(px, 60, 60, {0, 0, 0, 0}, 0));
  // Also a read of a sub-rectangle counts from the top.
  std::vector<uint8_t> corner(4 * 4);
  ASSERT_TRUE(device().read_pixels(target().framebuffer, 62, 0, 2, 2, corner.data()));
  // Byte 1 is the green channel of the first pixel read, (62, 0), which lies in the green
  // quadrant. Counted from the bottom, the same rectangle would be empty.
  EXPECT_EQ(corner[1], 255);
}

// ---- textures ------------------------------------------------------------------------------

TEST_F(DeviceTest, WholeAndPartialTextureUpdatesReachTheDraw) {
  // 4 x 4 RGBA red texture, then its top-right 2 x 2 texels turned blue through a partial
  // update taken from a larger source image (row stride).
  std::vector<uint8_t> red(4 * 4 * 4);
  // Sets red and alpha of each texel and leaves green and blue at 0.
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  Texture tex = device().make_texture({.width = 4, .height = 4, .format = PixelFormat::RGBA8, .data = red.data()});
  std::vector<uint8_t> src(8 * 2 * 4, 0);
  for (size_t i = 0; i < src.size(); i += 4) src[i + 2] = src[i + 3] = 255;
  // The source image is 8 texels wide, so its rows are 32 bytes apart although just 2 texels of
  // each are taken.
  ASSERT_TRUE(device().update_texture(tex, 2, 0, 2, 2, src.data(), 8 * 4));
  // Columns 3 and 4 are asked for, and the texture ends at column 3.
  EXPECT_FALSE(device().update_texture(tex, 3, 0, 2, 2, src.data())) << "outside the texture";

  // An R8 texture filled by a whole update.
  std::vector<uint8_t> gray(4 * 4, 128);
  Texture alpha = device().make_texture({.width = 4, .height = 4, .format = PixelFormat::R8});
  ASSERT_TRUE(device().update_texture(alpha, 0, 0, 4, 4, gray.data()));

  // Without filtering between texels, the colours can be compared exactly.
  Sampler nearest = device().make_sampler({.min_filter = Filter::Nearest, .mag_filter = Filter::Nearest});
  Buffer b = stream(4096);
  Pipeline pipe = device().make_pipeline(pipeline_desc());
  ASSERT_TRUE(begin_target_pass());
  // Four texels across 32 pixels make each one 8 pixels wide, so the pixel at (28, 4) shows texel
  // (3, 0).
  draw(b, quad(0, 0, 32, 32), pipe, params(0, 0, 0, 0, 1), tex, nearest);
  draw(b, quad(32, 32, 32, 32), pipe, params(0, 0, 0, 0, 2), alpha, nearest);
  device().end_pass();
  auto const& px = read_target();
  EXPECT_TRUE(color_near(px, 4, 4, {255, 0, 0, 255}, 0));    // texel (0, 0)
  EXPECT_TRUE(color_near(px, 28, 4, {0, 0, 255, 255}, 0));   // texel (3, 0): updated
  EXPECT_TRUE(color_near(px, 20, 12, {0, 0, 255, 255}, 0));  // texel (2, 1): updated
  EXPECT_TRUE(color_near(px, 28, 20, {255, 0, 0, 255}, 0));  // texel (3, 2): not
  // The byte 128 arrives as red; mode 2 sets green and blue to 0 and alpha to 1.
  EXPECT_TRUE(color_near(px, 48, 48, {128, 0, 0, 255}, 1));
}

// ---- pipeline state ------------------------------------------------------------------------

TEST_F(DeviceTest, StencilColourMaskBlendAndCullAreApplied) {
  Buffer b = stream(8192);
  // Marks the stencil under a left-half rectangle without touching the colour.
  PipelineDesc mark = pipeline_desc();
  // With colour writes off, the marking draw leaves its trace in the stencil alone.
  mark.color_write = color_mask::None;
  mark.stencil.enabled = true;
  mark.stencil.ref = 1;
  // Passes everywhere and replaces the stored value with ref, here 1. Front and back get the same
  // rule, so the winding of the quad does not matter.
  mark.stencil.front = mark.stencil.back = {CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Replace};
  // Draws only where the stencil holds 1, blending half-transparent red over the clear colour.
  PipelineDesc masked = pipeline_desc();
  masked.stencil.enabled = true;
  masked.stencil.ref = 1;
  // Keep in all three places means that testing against the stencil does not alter it.
  masked.stencil.front = masked.stencil.back = {CompareFunc::Equal, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep};
  // Colour is weighted by the source alpha, while the alpha channel uses One: 0.5 + 1 * 0.5 = 1,
  // so the blended pixel stays opaque.
  masked.blend = {true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendFactor::One,
                  BlendFactor::OneMinusSrcAlpha};
  // Culls back faces: a clockwise quad (as seen) is dropped when front faces are counter-clockwise.
  PipelineDesc culled = pipeline_desc(Primitive::Triangles);
  culled.cull = CullMode::Back;
  culled.front_face = FrontFace::CounterClockwise;

  Pipeline p_mark = device().make_pipeline(mark);
  Pipeline p_masked = device().make_pipeline(masked);
  Pipeline p_culled = device().make_pipeline(culled);
  ASSERT_TRUE(is_set(p_mark) && is_set(p_masked) && is_set(p_culled));

  ASSERT_TRUE(begin_target_pass(0, 0, 1, 1));
  // Drawn in white, so a failing colour mask would be visible at (10, 50).
  draw(b, quad(0, 0, 32, 64), p_mark, params(1, 1, 1, 1));
  // Covers the top half, and the stencil is set in the left half, so just the top-left quadrant
  // may change.
  draw(b, quad(0, 0, 64, 32), p_masked, params(1, 0, 0, 0.5f));
  // On screen (y down): (0,40) -> (20,40) -> (0,60) turns clockwise; the second counter-clockwise.
  std::vector<V> tris = {{0, 40, 0, 0}, {20, 40, 0, 0}, {0, 60, 0, 0}, {40, 40, 0, 0}, {40, 60, 0, 0}, {60, 40, 0, 0}};
  draw(b, tris, p_culled, params(0, 1, 0, 1));
  device().end_pass();
  auto const& px = read_target();
  // Half of red over the blue clear colour gives about 128 red and 127 blue; the tolerance of 2
  // allows for rounding.
  EXPECT_TRUE(color_near(px, 10, 10, {128, 0, 127, 255}, 2)) << "stencil set, blended";
  EXPECT_TRUE(color_near(px, 50, 10, {0, 0, 255, 255}, 0)) << "stencil clear: untouched";
  EXPECT_TRUE(color_near(px, 10, 50, {0, 0, 255, 255}, 0)) << "colour mask kept the marking pass out";
  // Both points lie inside their triangles. Counting the green ones first separates a culling
  // state that has no effect, or drops both, from one that has the two sides swapped.
  int drawn = (px.at(4, 44).g == 255) + (px.at(44, 44).g == 255);
  EXPECT_EQ(drawn, 1) << "exactly one of the two windings is culled";
  EXPECT_TRUE(color_near(px, 4, 44, {0, 0, 255, 255}, 0)) << "the clockwise triangle is the back face";
}

TEST_F(DeviceTest, StateIsRestoredWhenPipelinesAlternateAndAcrossPasses) {
  Buffer b = stream(8192);
  PipelineDesc blended = pipeline_desc();
  blended.blend = {true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendFactor::One,
                   BlendFactor::OneMinusSrcAlpha};
  PipelineDesc masked = pipeline_desc();  // writes only green, no blending
  masked.color_write = color_mask::G | color_mask::A;
  Pipeline p_blend = device().make_pipeline(blended);
  Pipeline p_mask = device().make_pipeline(masked);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // Clears to blue, which must reach every channel even though the pipeline used last in the
    // first pass writes green and alpha alone.
    ASSERT_TRUE(begin_target_pass(0, 0, 1, 1));
    // The second pass starts with the pipeline the first ended with, after a clear that
    // opened every colour channel.
    draw(b, quad(0, 0, 20, 20), p_mask, params(1, 1, 0, 1));
    draw(b, quad(20, 0, 20, 20), p_blend, params(1, 0, 0, 0.5f));
    // Returns to the first pipeline after the blended one, so its mask must be set again and the
    // blending turned off.
    draw(b, quad(40, 0, 20, 20), p_mask, params(1, 1, 0, 1));
    device().end_pass();
    auto const& px = read_target();
    // Yellow through the green and alpha mask over blue: red stays 0, green becomes 255 and blue
    // keeps the 255 of the clear.
    EXPECT_TRUE(color_near(px, 10, 10, {0, 255, 255, 255}, 0)) << "red masked out, blue kept";
    EXPECT_TRUE(color_near(px, 30, 10, {128, 0, 127, 255}, 2)) << "blending on, every channel written";
    EXPECT_TRUE(color_near(px, 50, 10, {0, 255, 255, 255}, 0)) << "mask back, blending off";
    device().commit();
  }
}

TEST_F(DeviceTest, CallsOutsideAPassFailWithoutDrawing) {
  Pipeline pipe = device().make_pipeline(pipeline_desc());
  EXPECT_FALSE(device().apply_pipeline(pipe));
  EXPECT_FALSE(device().apply_bindings({}));
  // draw() returns nothing to check; the call is here to show that it does no harm without a pass.
  device().draw(0, 3);  // ignored
  ASSERT_TRUE(begin_target_pass());
  EXPECT_FALSE(device().begin_pass({})) << "nested pass";
  // A pass is open now, so the missing pipeline is what the call must fail on.
  EXPECT_FALSE(device().apply_uniforms(0, nullptr, 0)) << "no pipeline yet";
  device().end_pass();
  std::vector<uint8_t> one(4);
  // 60 + 8 goes past the 64-pixel edge. The vector has room for a single pixel, so the rectangle
  // must be refused before anything is written.
  EXPECT_FALSE(device().read_pixels(target().framebuffer, 60, 60, 8, 8, one.data())) << "outside the target";
}

}  // namespace
}  // namespace quorvex::gfx
