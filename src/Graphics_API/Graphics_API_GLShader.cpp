// Game shaders on GL: compiling and linking GLSL, the sampler stages of a
// program, its float uniforms, and drawing with it.
//
// What a game shader is given:
//   vertex inputs   the attribute names of its record, bound in order to
//                   position (vec3), colour (vec4) and texture coordinate
//                   (vec2); by default vx_Position, vx_Colour, vx_TexCoord
//   vx_WorldViewProjection   mat4, world x view x projection of the batch;
//                   gl_Position = vx_WorldViewProjection * vec4(position, 1.0)
//   vx_BaseTexture  sampler2D on the base texture stage (a white texel for
//                   untextured drawing)
// Every other sampler takes a stage of its own, 1, 2, ... in the order the
// samplers are first named in the fragment text (then the vertex text).
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_GLInternal.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kStages = GLDeviceState::kStages;
const char* const kDefaultAttributes[] = {"vx_Position", "vx_Colour", "vx_TexCoord"};

GLuint CompileStage(GLenum kind, const char* source, const char* what, char* log, int logSize) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char info[1024] = {0};
  glGetShaderInfoLog(s, sizeof info, nullptr, info);
  std::snprintf(log, static_cast<size_t>(logSize), "%s shader: %s", what, info);
  glDeleteShader(s);
  return 0;
}

int Components(GLenum type) {
  switch (type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    case GL_FLOAT_MAT2: return 4;
    case GL_FLOAT_MAT3: return 9;
    case GL_FLOAT_MAT4: return 16;
    default: return 0;
  }
}

bool IsSampler(GLenum type) { return type == GL_SAMPLER_2D; }

// Where a name is first used in a text as a whole word; past the end when never.
size_t FirstUse(const char* text, const char* name) {
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(text, name); p; p = std::strstr(p + 1, name)) {
    const bool startOk = p == text || !(std::isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '_');
    const char after = p[n];
    const bool endOk = !(std::isalnum(static_cast<unsigned char>(after)) || after == '_');
    if (startOk && endOk) return static_cast<size_t>(p - text);
  }
  return static_cast<size_t>(-1);
}

// Reads the program's active uniforms and gives every sampler its stage.
void ReadUniforms(GLShaderProgram* p, const char* vertexSource, const char* fragmentSource) {
  GLint count = 0;
  glGetProgramiv(p->program, GL_ACTIVE_UNIFORMS, &count);
  p->uniforms = static_cast<GLShaderUniform*>(MEM_ALLOC(sizeof(GLShaderUniform) * std::max(count, 1)));
  int samplers[64];
  size_t order[64];
  int samplerCount = 0;
  for (GLint i = 0; i < count; ++i) {
    GLShaderUniform& u = p->uniforms[p->uniformCount];
    GLsizei length = 0;
    glGetActiveUniform(p->program, static_cast<GLuint>(i), sizeof u.name, &length, &u.size, &u.type, u.name);
    if (char* bracket = std::strchr(u.name, '[')) *bracket = '\0';  // arrays by their plain name
    u.location = glGetUniformLocation(p->program, u.name);
    u.stage = -1;
    if (u.location < 0) continue;  // a block member
    ++p->uniformCount;
    if (!IsSampler(u.type)) continue;
    if (std::strcmp(u.name, "vx_BaseTexture") == 0) {
      u.stage = Graphics_BaseTextureStage;
      continue;
    }
    if (samplerCount < 64) {
      const size_t inFragment = FirstUse(fragmentSource, u.name);
      order[samplerCount] = inFragment != static_cast<size_t>(-1)
                                ? inFragment
                                : std::strlen(fragmentSource) + FirstUse(vertexSource, u.name);
      samplers[samplerCount++] = p->uniformCount - 1;
    }
  }
  // Stages 1, 2, ... in order of first use, skipping the base stage.
  int byUse[64];
  for (int i = 0; i < samplerCount; ++i) byUse[i] = i;
  std::stable_sort(byUse, byUse + samplerCount, [&](int a, int b) { return order[a] < order[b]; });
  int stage = 0;
  for (int i = 0; i < samplerCount; ++i) {
    if (stage == Graphics_BaseTextureStage) ++stage;
    if (stage >= kStages) break;
    p->uniforms[samplers[byUse[i]]].stage = stage++;
  }
  glUseProgram(p->program);
  for (int i = 0; i < p->uniformCount; ++i)
    if (p->uniforms[i].stage >= 0) glUniform1i(p->uniforms[i].location, p->uniforms[i].stage);
  glUseProgram(g_gl.program);
  p->worldViewProjection = glGetUniformLocation(p->program, "vx_WorldViewProjection");
  p->baseTexture = glGetUniformLocation(p->program, "vx_BaseTexture");
}
}  // namespace

GLShaderProgram* GLShader_Build(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                                int attributeCount, char* log, int logSize) {
  if (logSize > 0) log[0] = '\0';
  if (!g_gl.context || !vertexSource || !fragmentSource) {
    std::snprintf(log, static_cast<size_t>(logSize), "no device or no source");
    return nullptr;
  }
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, "vertex", log, logSize);
  GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fragmentSource, "fragment", log, logSize) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return nullptr;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  if (attributeCount <= 0) {
    attributes = kDefaultAttributes;
    attributeCount = 3;
  }
  for (int i = 0; i < attributeCount && i < 16; ++i)
    if (attributes[i] && attributes[i][0]) glBindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {0};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    std::snprintf(log, static_cast<size_t>(logSize), "link: %s", info);
    glDeleteProgram(program);
    return nullptr;
  }
  auto* p = new (MEM_ALLOC(sizeof(GLShaderProgram))) GLShaderProgram;
  p->program = program;
  ReadUniforms(p, vertexSource, fragmentSource);
  return p;
}

void GLShader_Destroy(GLShaderProgram* p) {
  if (!p) return;
  if (g_gl.shader == p) g_gl.shader = nullptr;
  if (g_gl.context && p->program) glDeleteProgram(p->program);
  MEM_FREE(p->uniforms);
  MEM_FREE(p);
}

int GLShader_SamplerStage(const GLShaderProgram* p, const char* name) {
  if (!p || !name) return -1;
  for (int i = 0; i < p->uniformCount; ++i)
    if (IsSampler(p->uniforms[i].type) && std::strcmp(p->uniforms[i].name, name) == 0) return p->uniforms[i].stage;
  return -1;
}

int GLShader_UniformLocation(const GLShaderProgram* p, const char* name) {
  if (!p || !name || !g_gl.context) return -1;
  return glGetUniformLocation(p->program, name);
}

bool GLShader_SetUniformFloats(GLShaderProgram* p, int location, const float* values, int count) {
  if (!p || !g_gl.context || location < 0 || !values) return false;
  // An element of an array names its own location: find the array it is in.
  const GLShaderUniform* u = nullptr;
  int element = 0;
  for (int i = 0; i < p->uniformCount && !u; ++i) {
    const GLShaderUniform& c = p->uniforms[i];
    if (location >= c.location && location < c.location + c.size) {
      u = &c;
      element = location - c.location;
    }
  }
  const int components = u ? Components(u->type) : 0;
  if (components == 0) return false;
  const int elements = std::min(count / components, u->size - element);
  if (elements <= 0) return false;
  glUseProgram(p->program);
  switch (u->type) {
    case GL_FLOAT: glUniform1fv(location, elements, values); break;
    case GL_FLOAT_VEC2: glUniform2fv(location, elements, values); break;
    case GL_FLOAT_VEC3: glUniform3fv(location, elements, values); break;
    case GL_FLOAT_VEC4: glUniform4fv(location, elements, values); break;
    case GL_FLOAT_MAT2: glUniformMatrix2fv(location, elements, GL_FALSE, values); break;
    case GL_FLOAT_MAT3: glUniformMatrix3fv(location, elements, GL_FALSE, values); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(location, elements, GL_FALSE, values); break;
    default: break;
  }
  glUseProgram(g_gl.program);
  return true;
}

void GLDevice_UseShader(GLShaderProgram* program) { g_gl.shader = program; }
