// GLSL programs and pipeline state objects.
#include <cstring>

#include "gfx/device_impl.hpp"

namespace quorvex::gfx {

namespace detail {

// The table is indexed by the enumerator's value, so its order must match the enum. The mask keeps
// the index inside the eight entries. gl_stencil_op works the same way.
GLenum gl_compare(CompareFunc f) {
  static constexpr GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return table[size_t(f) & 7];
}

GLenum gl_stencil_op(StencilOp op) {
  static constexpr GLenum table[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                     GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return table[size_t(op) & 7];
}

// A value outside the enumerators falls back to GL_ONE.
GLenum gl_blend_factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturated: return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

GLenum gl_blend_op(BlendOp op) {
  switch (op) {
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Add: break;
  }
  return GL_FUNC_ADD;
}

GLenum gl_primitive(Primitive p) {
  switch (p) {
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::Lines: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::Points: return GL_POINTS;
    case Primitive::Triangles: break;
  }
  return GL_TRIANGLES;
}

}  // namespace detail

namespace {

// Compiles one stage; on failure returns 0 and fills `log`.
GLuint compile(GLenum stage, char const* source, detail::String& log) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  try {
    // OpenGL's length counts the closing zero and may be 0 when there is no log. At least one byte
    // is reserved, so the strlen below finds a terminator.
    log.assign(size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
  } catch (...) {
    // The callers are noexcept, so running out of memory must not escape. The failure is still
    // reported, just without its log.
    log.clear();
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace

// Compiles and links the two stages, checks the declared uniform blocks against the linked program
// and fixes the block and texture slots. Each failure path deletes what was created before it and
// returns an empty handle.
Program Device::make_program(ProgramDesc const& desc) noexcept {
  Impl& d = *impl_;
  if (!desc.vertex_source || !desc.fragment_source) {
    d.fail("program without shader sources", {}, desc.label);
    return {};
  }
  detail::String log;
  GLuint vs = compile(GL_VERTEX_SHADER, desc.vertex_source, log);
  if (!vs) {
    d.fail("vertex shader compile failed", {log.data(), log.size()}, desc.label);
    return {};
  }
  GLuint fs = compile(GL_FRAGMENT_SHADER, desc.fragment_source, log);
  if (!fs) {
    glDeleteShader(vs);
    d.fail("fragment shader compile failed", {log.data(), log.size()}, desc.label);
    return {};
  }
  detail::ProgramRec r;
  r.gl = glCreateProgram();
  glAttachShader(r.gl, vs);
  glAttachShader(r.gl, fs);
  // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
  // Index i here is the index draw uses for the vertex attribute arrays.
  for (int i = 0; i < kMaxAttributes; ++i)
    if (desc.attributes[i]) glBindAttribLocation(r.gl, GLuint(i), desc.attributes[i]);
  glLinkProgram(r.gl);
  // The linked program no longer needs the shader objects. They are detached first, since deleting
  // an attached shader merely marks it for later. This runs before the link check, so a failed
  // link leaks no shaders.
  glDetachShader(r.gl, vs);
  glDetachShader(r.gl, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(r.gl, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(r.gl, GL_INFO_LOG_LENGTH, &length);
    try {
      log.assign(size_t(length > 0 ? length : 1), '\0');
      glGetProgramInfoLog(r.gl, GLsizei(log.size()), nullptr, log.data());
      log.resize(std::strlen(log.c_str()));
      while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    } catch (...) {
      log.clear();
    }
    glDeleteProgram(r.gl);
    d.fail("program link failed", {log.data(), log.size()}, desc.label);
    return {};
  }
  for (int i = 0; i < kMaxUniformBlocks; ++i) {
    auto const& block = desc.uniform_blocks[i];
    if (!block.name) continue;
    // Recorded before the lookup, so apply_uniforms also accepts a declared block that the shaders
    // turn out not to use.
    r.block_sizes[i] = block.size;
    GLuint index = glGetUniformBlockIndex(r.gl, block.name);
    if (index == GL_INVALID_INDEX) continue;  // unused by the shaders: optimised away
    GLint size = 0;
    glGetActiveUniformBlockiv(r.gl, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    // apply_uniforms binds exactly the declared size, so it must cover what the shader reads. With
    // 80 declared, a block of 96 is refused, while one of 64 passes and gets 80 bytes bound.
    if (uint32_t(size) > block.size) {
      glDeleteProgram(r.gl);
      d.fail("uniform block larger than declared (check the std140 layout)", block.name, desc.label);
      return {};
    }
    // The binding point equals the slot number that upload_uniform_block passes to
    // glBindBufferRange.
    glUniformBlockBinding(r.gl, index, GLuint(i));
  }
  // glUniform1i acts on the program in use, so this one is made current to store its texture
  // units. They stay with the program and need no setting at draw time.
  glUseProgram(r.gl);
  for (int i = 0; i < kMaxTextures; ++i) {
    if (!desc.textures[i]) continue;
    GLint location = glGetUniformLocation(r.gl, desc.textures[i]);
    if (location >= 0) glUniform1i(location, i);
  }
  glUseProgram(0);
  // The current program was changed behind apply_pipeline's back, so its record is dropped. When a
  // program is made inside a pass, a pipeline must be applied again before the next draw.
  d.state_known = false;
  d.pipeline_id = 0;
  d.pipeline = nullptr;
  d.label(GL_PROGRAM, r.gl, desc.label);
  // An id of 0 means there was no room, and the handle returned then is the empty one.
  uint32_t id = d.programs.add(r);
  if (!id) {
    glDeleteProgram(r.gl);
    d.fail("too many programs", {}, desc.label);
  }
  return Program{id};
}

// Creates no OpenGL object: the description is stored and turned into state by apply_pipeline. The
// program must exist already.
Pipeline Device::make_pipeline(PipelineDesc const& desc) noexcept {
  Impl& d = *impl_;
  auto const* program = d.programs.get(desc.program.id);
  if (!program) {
    d.fail("pipeline with an invalid program", {}, desc.label);
    return {};
  }
  // A stride of 0 would mean tightly packed to OpenGL, not what the attribute offsets describe, so
  // it must be given explicitly.
  if (desc.stride == 0 || desc.stride > 256) {
    d.fail("pipeline vertex stride out of range", {}, desc.label);
    return {};
  }
  detail::PipelineRec r;
  r.desc = desc;
  r.desc.label = nullptr;  // the caller's string need not outlive the call
  r.program_gl = program->gl;
  uint32_t id = d.pipelines.add(r);
  if (!id) d.fail("too many pipelines", {}, desc.label);
  return Pipeline{id};
}

}  // namespace quorvex::gfx
