/*
 * Draws a scene's meshes, sky, particles and 2D overlay through OpenGL, to the window or to an
 * offscreen picture read back as RGBA bytes. Render gathers the scene's items once, picks up to
 * four lights, fills the shadow map if the main light casts, then runs the cameras by depth. For
 * each camera the shared items are culled, sorted into instanced batches and drawn: opaque meshes,
 * sky, transparent meshes, then particles. The scratch lists (visible_, batches_, instanceData_)
 * are refilled by each pass, so a pass must finish drawing before the next one starts. Init has to
 * succeed before anything draws, and Shutdown needs the GL context still current.
 */
#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "platform/core/GameObject.h"
#include "platform/core/InPlaceSort.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2DBatch.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/Light.h"
#include "platform/render/LodGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuffers.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShaderSources.h"
#include "platform/render/SpriteAtlas.h"

namespace {

// Six attributes of four floats: 24 / 4 = 6, which must agree with
// MeshBuffers::kInstanceAttributes. AppendInstance writes this layout and DrawBatches points the
// attributes at it, so the three change together.
constexpr int kInstanceFloats = 24;      // model matrix, colour, emission + smoothness
// Three attributes of four floats, bound in Init as locations 1 to 3 and filled in DrawParticles,
// where the twelfth float is padding.
constexpr int kParticleFloats = 12;      // position + size, colour, rotation / softness / additive
// In world units. PrepareShadows pulls the near plane of the light's box back by this much; a
// caster wholly beyond it is culled and leaves no shadow.
constexpr float kCasterMargin = 120.0f;  // how far towards the light casters may stand

// Replaces the first marker with the shared fog code. A shader without the marker comes back
// unchanged, and a second marker would stay in the text.
std::string WithFog(const char* body) {
  std::string s(body);
  const std::string marker = "FOG_FUNCTION";
  const size_t at = s.find(marker);
  if (at != std::string::npos) s.replace(at, marker.size(), ShaderSources::kFogFunction);
  return s;
}

// Determinant of the upper-left 3 x 3 part, expanded along the first row. Its sign tells whether
// the matrix mirrors: scale (-1, 1, 1) gives -1, while (-1, -1, 1) gives +1 because two flips
// cancel out.
float Determinant3(const Matrix4x4& m) {
  return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
         m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
         m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

// glUniform calls write to the program in use, so p.Use() has to come before this and the two
// setters below.
void SetMatrix(GlProgram& p, const char* name, const Matrix4x4& m) {
  glUniformMatrix4fv(p.Uniform(name), 1, GL_FALSE, m.m);
}

void SetVec3(GlProgram& p, const char* name, Vector3 v) {
  glUniform3f(p.Uniform(name), v.x, v.y, v.z);
}

void SetColor3(GlProgram& p, const char* name, Color c) {
  glUniform3f(p.Uniform(name), c.r, c.g, c.b);
}

// Passes are counted across renderers, so that two of them (a picture's and the screen's)
// never take each other's choice of a group's level for their own.
uint64_t NextPass() {
  // Counting up before returning makes the first pass 1, so 0 is never handed out as a pass
  // number.
  static uint64_t passes = 0;
  return ++passes;
}

// The range test comes before the shift because shifting a 32-bit value by a negative amount or by
// 32 and more is undefined. With mask 5 (layers 0 and 2), layer 2 tests 5 & 4 and matches; layer 1
// tests 5 & 2 and does not.
bool SameLayerMask(uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

}  // namespace

// ------------------------------------------------------------------ frustum

Renderer::Frustum Renderer::Frustum::From(const Matrix4x4& m) {
  // A point is inside the clip volume when -w <= x <= w, and likewise for y and z. Each half of
  // that is one plane: w + x >= 0 is row 3 plus row 0, w - x >= 0 is row 3 minus row 0. The planes
  // therefore face inwards, with positive distances inside.
  Frustum f;
  // Rows of the clip matrix combine into the six planes (left, right, bottom, top, near, far).
  for (int i = 0; i < 6; ++i) {
    // Index 0 gives row 0 with a plus (left), 1 gives row 0 with a minus (right), and so on to 5,
    // row 2 with a minus (far).
    const int row = i / 2;
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    float p[4];
    for (int c = 0; c < 4; ++c) p[c] = m.At(3, c) + sign * m.At(row, c);
    // Unit-length normals turn the plane equation into a distance in world units, which Contains
    // and CastsIntoView compare with sphere radii. A zero normal is left as it is to avoid
    // dividing by zero.
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int c = 0; c < 4; ++c) f.planes[i][c] = len > 0 ? p[c] / len : p[c];
  }
  return f;
}

// Rejects a sphere that lies wholly behind one plane. One outside near a corner can still pass,
// which costs a needless draw but never drops something in view.
bool Renderer::Frustum::Contains(Vector3 c, float r) const {
  for (const auto& p : planes)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
  return true;
}

// ------------------------------------------------------------------ setup

Renderer::~Renderer() {
  // This deletes GL objects, so unless Shutdown has already run, the renderer must be destroyed
  // while its context is current.
  Shutdown();
}

// Before Init this just stores the wish, which Init clamps later. Afterwards a request of 100
// gives a map of 256 and one of 8192 gives 4096; shadowMapSize keeps the number asked for,
// shadowSize_ the one in use.
void Renderer::SetShadowMapSize(int size) {
  shadowMapSize = size;
  if (!initialized_ || std::clamp(size, 256, 4096) == shadowSize_) return;
  shadowSize_ = std::clamp(size, 256, 4096);
  // New storage goes under the same texture name, so the sampling parameters and the attachment to
  // the shadow framebuffer from Init stay valid.
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A second call after success changes nothing. On failure `error` is for the caller to show, and
// Shutdown has freed whatever was already made.
bool Renderer::Init(std::string& error) {
  if (initialized_) return true;
  // Set before anything can fail: Shutdown returns at once while this flag is false, so the
  // failure paths below would free nothing.
  MeshBuffers::SetContextAlive(true);
  // The chain stops at the first program that fails to build; the later ones are not tried.
  if (!mesh_.Build("mesh", ShaderSources::kMeshVertex, WithFog(ShaderSources::kMeshFragment),
                   error) ||
      !shadow_.Build("shadow", ShaderSources::kShadowVertex, ShaderSources::kShadowFragment,
                     error) ||
      !sky_.Build("sky", ShaderSources::kSkyVertex, ShaderSources::kSkyFragment, error) ||
      !particle_.Build("particle", ShaderSources::kParticleVertex,
                       WithFog(ShaderSources::kParticleFragment), error) ||
      !overlay_.Build("overlay", ShaderSources::kOverlayVertex, ShaderSources::kOverlayFragment,
                      error)) {
    Shutdown();
    return false;
  }
  glGenBuffers(1, &instanceVbo_);
  // Has no attributes. The sky is drawn without vertex data, but core-profile GL still wants a
  // vertex array bound for a draw.
  glGenVertexArrays(1, &emptyVao_);

  // Particles: one unit quad, instanced.
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleCornerVbo_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  // The corners go round the quad in order, as the triangle fan in DrawParticles needs.
  const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, particleCornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // glVertexAttribPointer remembers the buffer bound at the time of the call. Attribute 0 stays
  // with the corners, and the ones set after this bind read the per-particle buffer.
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  for (int i = 0; i < 3; ++i) {
    glEnableVertexAttribArray(1 + i);
    // The offsets are 0, 16 and 32 bytes within a stride of 48.
    glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<void*>(i * 4 * sizeof(float)));
    // Moves on once per particle instead of once per corner, so the four corners share one
    // particle's values.
    glVertexAttribDivisor(1 + i, 1);
  }

  // Interface: position, uv, colour, mode.
  glGenVertexArrays(1, &overlayVao_);
  glGenBuffers(1, &overlayVbo_);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  // The offsets below assume nine floats laid out as 2 + 2 + 4 + 1, starting at bytes 0, 8, 16 and
  // 32. Draw2DBatch::Vertex must keep that order.
  const GLsizei stride = sizeof(Draw2DBatch::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(8 * sizeof(float)));
  glBindVertexArray(0);

  // Shadow map: a depth texture read with hardware comparison.
  shadowSize_ = std::clamp(shadowMapSize, 256, 4096);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup returns the result of a depth test rather than a depth: 1 where
  // the reference is no further than the stored value. Linear filtering then blends neighbouring
  // results, which softens the shadow's edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // A depth-only framebuffer has no colour attachment. Without turning off colour output and
  // reading, some desktop GL versions call it incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "shadow framebuffer incomplete (status " + std::to_string(status) + ")";
    Shutdown();
    return false;
  }

  // Sprite atlas, mipmapped so small icons stay smooth.
  glGenTextures(1, &spriteTex_);
  glBindTexture(GL_TEXTURE_2D, spriteTex_);
  // Rows are read with no padding between them. The setting persists and matters for the glyph
  // upload below, whose rows of one byte per pixel need not be a multiple of four long.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpriteAtlas::kWidth, SpriteAtlas::kHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, SpriteAtlas::Pixels().data());
  // RenderOverlay compares this with the atlas's current revision and uploads again when they
  // differ.
  spriteRevision_ = SpriteAtlas::Revision();
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenTextures(1, &glyphTex_);
  glBindTexture(GL_TEXTURE_2D, glyphTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kWidth, GlyphAtlas::kHeight, 0, GL_RED,
               GL_UNSIGNED_BYTE, GlyphAtlas::Instance().pixels().data());
  glyphRevision_ = GlyphAtlas::Instance().revision();
  // This texture has no mipmaps and GL's default minifying filter expects them, so without this
  // line it would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  // GL keeps an error until it is read, so this one check covers the calls above. An unread error
  // from before Init would also make it fail here.
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "GL error " + std::to_string(err) + " while setting up the renderer";
    Shutdown();
    return false;
  }
  // Set last, so the drawing entry points, which test it, do nothing on a renderer that is only
  // half built.
  initialized_ = true;
  Draw2DBatch::Instance().recording = true;
  return true;
}

// Also cleans up after an Init that failed midway: the GL delete calls for buffers, vertex arrays
// and textures ignore names that are 0. A repeated call returns at once.
void Renderer::Shutdown() {
  if (!MeshBuffers::contextAlive()) return;
  // Runs while the context flag is still true; the flag is cleared further down, once the GL
  // objects are gone.
  MeshBuffers::ReleaseAll();
  mesh_.Release();
  shadow_.Release();
  sky_.Release();
  particle_.Release();
  overlay_.Release();
  unsigned buffers[] = {instanceVbo_, particleCornerVbo_, particleVbo_, overlayVbo_};
  glDeleteBuffers(4, buffers);
  unsigned vaos[] = {emptyVao_, particleVao_, overlayVao_};
  glDeleteVertexArrays(3, vaos);
  unsigned textures[] = {shadowTex_, spriteTex_, glyphTex_};
  glDeleteTextures(3, textures);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (pictureFbo_) glDeleteFramebuffers(1, &pictureFbo_);
  unsigned renderbuffers[] = {pictureColor_, pictureDepth_};
  glDeleteRenderbuffers(2, renderbuffers);
  // With the size back at 0, the next PictureTarget after a new Init sees a mismatch and makes its
  // framebuffer again.
  pictureFbo_ = pictureColor_ = pictureDepth_ = 0;
  pictureW_ = pictureH_ = 0;
  // A picture begun with StartPicture and not yet fetched is dropped here.
  if (pictureSync_) glDeleteSync(static_cast<GLsync>(pictureSync_));
  pictureSync_ = nullptr;
  if (picturePbo_) glDeleteBuffers(1, &picturePbo_);
  picturePbo_ = 0;
  // Names are zeroed so that they cannot be deleted twice, or used after a later Init has made new
  // ones.
  instanceVbo_ = particleCornerVbo_ = particleVbo_ = overlayVbo_ = 0;
  emptyVao_ = particleVao_ = overlayVao_ = 0;
  shadowTex_ = spriteTex_ = glyphTex_ = shadowFbo_ = 0;
  initialized_ = false;
  MeshBuffers::SetContextAlive(false);
  // From here on there is nothing to draw the 2D batch, so recording stops and what was queued is
  // thrown away.
  Draw2DBatch::Instance().recording = false;
  Draw2DBatch::Instance().Clear();
}

// ------------------------------------------------------------------ frame

void Renderer::GatherItems(Scene& scene) {
  // One list serves the shadow pass and every camera of this Render. Its items hold plain pointers
  // to meshes, materials and groups, so these must stay alive and in place until Render returns.
  items_.clear();
  for (MeshRenderer* r : RenderRegistry<MeshRenderer>::Items()) {
    if (&r->scene() != &scene || !r->mesh || !r->material) continue;
    Mesh& mesh = *r->mesh;
    // Uploads the mesh if needed. After this test the full mesh of each item is known to be on the
    // GPU, which Detail relies on for its fallback.
    if (!MeshBuffers::Prepare(mesh)) continue;
    Item it;
    it.mesh = &mesh;
    // Starts as the full mesh; each pass overwrites it with the level of detail it picked.
    it.drawMesh = &mesh;
    it.material = r->material.get();
    it.model = r->transform().localToWorldMatrix();
    const Vector3 c = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    const Vector3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    it.center = it.model.MultiplyPoint3x4(c);
    // The length of each matrix column is the scale along that axis. Lengths are never negative,
    // so a mirrored model has to be recognised separately, by its determinant.
    for (int col = 0; col < 3; ++col)
      it.scale[col] = std::sqrt(it.model.At(0, col) * it.model.At(0, col) +
                                it.model.At(1, col) * it.model.At(1, col) +
                                it.model.At(2, col) * it.model.At(2, col));
    // Half the diagonal of the bounds times the largest scale. A unit box has half diagonal 0.866,
    // so at scale (2, 1, 1) the radius is 1.73: more than the true 1.22, but it needs no regard
    // for rotation.
    it.radius = half.magnitude() * std::max(it.scale.x, std::max(it.scale.y, it.scale.z));
    it.layer = r->gameObject().layer();
    // Transparent materials cast no shadow, whatever the renderer's own flag says.
    it.castShadows = r->castShadows && !r->material->transparent;
    it.receiveShadows = r->receiveShadows;
    it.mirrored = Determinant3(it.model) < 0;
    LodGroup* group = r->lodGroup.get();
    // A disabled group counts as none, so its parts are drawn whatever their size.
    it.group = group && group->enabled() ? group : nullptr;
    it.lodLevels = r->lodLevels;
    items_.push_back(it);
  }
}

// The first part to ask in a pass picks the level for the whole group, and the others reuse it. A
// figure thus never mixes parts of two levels, and its size is measured once per pass.
bool Renderer::AtGroupLevel(const Item& it, const LodView& view) {
  LodGroup* g = it.group;
  if (!g) return true;
  if (g->drawPass_ != pass_) {
    g->drawPass_ = pass_;
    const Matrix4x4& m = g->transform().localToWorldMatrix();
    const Vector3 center = m.MultiplyPoint3x4(g->localCenter);
    // The matrix's second column is the figure's up axis in world space, with its scale still in
    // it.
    const Vector3 up{m.At(0, 1), m.At(1, 1), m.At(2, 1)};
    // A flat view passes a zero forward, so the dot product is 0 and nearDepth, given as 1, is
    // used: the size is then not divided by distance. In perspective the clamp keeps a figure at
    // or behind the eye from dividing by zero or a negative depth.
    const float depth = std::max(Vector3::Dot(center - view.eye, view.forward), view.nearDepth);
    // A perspective camera sees the figure along the line from its eye, a flat one along its
    // forward wherever the figure stands.
    Vector3 ray = view.look;
    if (view.forward != Vector3::zero()) {
      const Vector3 toCenter = center - view.eye;
      const float distance = toCenter.magnitude();
      if (distance > 1e-6f) ray = toCenter / distance;
    }
    // The size on screen in pixels: 2 units across at 500 pixels per unit and depth 10 make 2 *
    // 500 / 10 = 100.
    g->drawLevel_ = g->LevelFor(g->SizeAcross(up, ray) * view.pixelsPerUnit / depth);
  }
  // Bit i stands for level i. With lodLevels 5 (binary 101) a part is drawn at level 2, as 5 >> 2
  // is 1, and left out at level 1, as 5 >> 1 is 2, whose low bit is 0.
  return (it.lodLevels >> g->drawLevel_) & 1u;
}

// Reads the level AtGroupLevel stored, so that has to run first in the same pass. Both callers
// test it before they come here.
float Renderer::LevelTolerance(const Item& it) {
  return it.group ? it.group->ToleranceScale(it.group->drawLevel_) : 1.0f;
}

Mesh* Renderer::Detail(const Item& it, float tolerance) const {
  Mesh* m = it.mesh->DetailFor(it.scale, tolerance);
  return m == it.mesh || MeshBuffers::Prepare(*m) ? m : it.mesh;
}

// The item's place in `out` is its instance number, so items must be appended in the order their
// batches are built.
void Renderer::AppendInstance(const Item& it, std::vector<float>& out) const {
  const size_t at = out.size();
  out.resize(at + kInstanceFloats);
  // Taken after the resize, which may move the storage.
  float* f = &out[at];
  std::memcpy(f, it.model.m, 16 * sizeof(float));
  const Material& m = *it.material;
  f[16] = m.color.r;
  f[17] = m.color.g;
  f[18] = m.color.b;
  f[19] = m.color.a;
  f[20] = m.emissive.r;
  f[21] = m.emissive.g;
  f[22] = m.emissive.b;
  f[23] = Mathf::Clamp01(m.smoothness);
}

// Replaces the contents of the one instance buffer that the shadow pass and the cameras share, so
// a pass has to issue its draws before the next upload.
void Renderer::UploadInstances(const std::vector<float>& data) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Orphan last pass's storage so the driver need not wait for draws still reading it.
  glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), nullptr, GL_STREAM_DRAW);
  if (!data.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, data.size() * sizeof(float), data.data());
}

// The caller must have put the matching program in use, uploaded the instances the batches refer
// to, and set depth, culling and blending.
void Renderer::DrawBatches(const Batch* batches, size_t count, bool shadowPass) {
  GlProgram& p = shadowPass ? shadow_ : mesh_;
  const GLsizei stride = kInstanceFloats * sizeof(float);
  // -1 equals neither false nor true, so the first batch always sets both uniforms; later ones do
  // so on a change.
  int unlit = -1, receive = -1;
  bool mirrored = false;
  // Matches `mirrored` starting as false. Front faces of unmirrored meshes are clockwise here, not
  // GL's default.
  glFrontFace(GL_CW);
  for (const Batch* bp = batches; bp != batches + count; ++bp) {
    const Batch& b = *bp;
    if (!shadowPass) {
      if (b.mirrored != mirrored) {
        // A negative scale turns the winding around.
        mirrored = b.mirrored;
        glFrontFace(mirrored ? GL_CCW : GL_CW);
      }
      if (unlit != static_cast<int>(b.unlit)) {
        unlit = b.unlit;
        glUniform1i(p.Uniform("uUnlit"), unlit);
      }
      if (receive != static_cast<int>(b.receiveShadows)) {
        receive = b.receiveShadows;
        // A texel size of 0 means PrepareShadows found nothing to cast this frame, so the map's
        // old contents are not used.
        glUniform1i(p.Uniform("uShadows"), receive && shadowTexelWorld_ > 0 ? 1 : 0);
      }
    }
    glBindVertexArray(b.mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A plain instanced draw starts at instance 0, so the attributes are pointed at the batch's
    // first instance instead. A batch with first = 10 starts at byte 10 * 24 * 4 = 960.
    for (int i = 0; i < MeshBuffers::kInstanceAttributes; ++i)
      glVertexAttribPointer(
          MeshBuffers::kFirstInstanceAttribute + i, 4, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<void*>((b.first * kInstanceFloats + i * 4) * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.mesh->indices.size()),
                            GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
    ++stats_.drawCalls;
    const long long triangles = static_cast<long long>(b.mesh->indices.size() / 3) * b.count;
    // The totals include the shadow pass, which is also counted on its own below; `instances`
    // counts the camera passes alone.
    stats_.triangles += triangles;
    if (shadowPass) {
      ++stats_.shadowDrawCalls;
      stats_.shadowTriangles += triangles;
      stats_.shadowCasters += b.count;
    } else {
      stats_.instances += b.count;
    }
  }
  // The winding is put back, since the last batch may have been mirrored.
  glFrontFace(GL_CW);
  glBindVertexArray(0);
}

// Works out the light's matrices and the values RenderShadowMap and CastsIntoView use. False means
// no shadow pass this frame.
bool Renderer::PrepareShadows(Scene& scene, const Light*& light) {
  // Cleared before the early returns, because DrawBatches takes 0 to mean that there are no
  // shadows.
  shadowTexelWorld_ = 0;
  if (!light || light->shadows == LightShadows::None || light->intensity <= 0) return false;
  Camera* cam = Camera::main();
  // The shadowed region follows the main camera, so a scene that does not own it gets no shadows.
  if (!cam || &cam->scene() != &scene) return false;
  const float dist = std::min(cam->farClipPlane, RenderSettings::shadowDistance);
  if (dist <= cam->nearClipPlane) return false;
  // The slice of the camera's view that gets shadows, as a bounding sphere whose
  // size does not change as the camera turns (so shadow edges do not crawl).
  const Transform& ct = cam->transform();
  Vector3 corners[8];
  int n = 0;
  for (float d : {cam->nearClipPlane, dist}) {
    float hh, hw;
    if (cam->orthographic) {
      hh = cam->orthographicSize;
    } else {
      // Half the view's height at depth d: a 60 degree field of view at depth 10 gives 10 *
      // tan(30) = 5.77.
      hh = d * std::tan(cam->fieldOfView * Mathf::kDeg2Rad * 0.5f);
    }
    hw = hh * cam->aspect();
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sx = -1; sx <= 1; sx += 2)
        corners[n++] = ct.TransformPoint({0, 0, 0}) + ct.rotation() * Vector3{sx * hw, sy * hh, d};
  }
  Vector3 center;
  for (const Vector3& c : corners) center += c;
  center = center / 8.0f;
  float radius = 0;
  for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, center));
  // Rounding up, say 41.3 to 42, hides tiny floating-point changes in the radius. The texel size
  // computed from it then stays the same from frame to frame.
  radius = std::ceil(radius);

  // Only the light's rotation counts; its position plays no part, as for a light infinitely far
  // away.
  const Matrix4x4 view = Matrix4x4::View(Vector3::zero(), light->transform().rotation());
  Vector3 cv = view.MultiplyPoint3x4(center);
  // Snapping the centre to whole texels makes the map move in texel steps as the camera moves, so
  // shadow edges do not shimmer. With radius 64 and a map of 1024 a texel is 0.125, and x = 3.30
  // becomes 26 * 0.125 = 3.25.
  const float texel = 2.0f * radius / shadowSize_;
  cv.x = std::floor(cv.x / texel) * texel;
  cv.y = std::floor(cv.y / texel) * texel;
  const float depth = -cv.z;  // distance along the light from the origin plane
  const Matrix4x4 proj =
      Matrix4x4::Orthographic(cv.x - radius, cv.x + radius, cv.y - radius, cv.y + radius,
                              depth - radius - kCasterMargin, depth + radius);
  lightViewProj_ = proj * view;
  // Maps clip space to texture space by halving and adding a half: -1 becomes 0 and 1 becomes 1.
  Matrix4x4 bias;
  bias.At(0, 0) = bias.At(1, 1) = bias.At(2, 2) = 0.5f;
  bias.At(0, 3) = bias.At(1, 3) = bias.At(2, 3) = 0.5f;
  shadowMatrix_ = bias * lightViewProj_;
  shadowTexelWorld_ = texel;
  shadowView_ = Frustum::From(cam->viewProjectionMatrix());
  // An orthographic view's pixels are the same size at any depth: its depths all count as 1.
  shadowEye_ = ct.position();
  shadowEyeForward_ = cam->orthographic ? Vector3::zero() : ct.forward();
  shadowEyeNear_ = cam->orthographic ? 1.0f : cam->nearClipPlane;
  // World units per pixel of the camera's rect, at unit depth (or anywhere, orthographic).
  const float rectPixels = std::max(cam->pixelRect().height, 1.0f) * 0.5f;
  // An orthographic size of 5 in a rect 1000 pixels high gives 5 / 500 = 0.01 units per pixel.
  shadowEyeUnitsPerPixel_ = cam->orthographic
                                ? cam->orthographicSize / rectPixels
                                : std::tan(cam->fieldOfView * Mathf::kDeg2Rad * 0.5f) / rectPixels;
  // The groups' levels for shadows are judged from the camera, not from the light. A
  // shadowLodScale below 1 makes figures count as smaller than they look on screen.
  shadowLod_ = {shadowEye_, shadowEyeForward_, shadowEyeNear_,
                shadowLodScale / std::max(shadowEyeUnitsPerPixel_, 1e-9f), ct.forward()};
  shadowCenter_ = center;
  shadowRadius_ = radius;
  shadowLightDir_ = light->direction().normalized();
  return true;
}

// Skips casters whose shadow cannot fall where the camera sees it; the light's box alone would let
// through many that stand beside or behind the view. When unsure it keeps the caster.
bool Renderer::CastsIntoView(Vector3 c, float r) const {
  // The sphere swept along the light, as far as the light's rays stay near the shaded slice.
  const Vector3 dir = shadowLightDir_;
  // How far along the light the sphere's centre comes closest to the middle of the shaded slice;
  // negative when the slice lies behind it.
  const float along = Vector3::Dot(shadowCenter_ - c, dir);
  // The sweep ends level with the far side of the slice, or at the start when the caster is
  // already past it.
  const float reach = std::max(0.0f, along + shadowRadius_);
  const Vector3 nearest = c + dir * Mathf::Clamp(along, 0.0f, reach);
  if ((nearest - shadowCenter_).magnitude() > shadowRadius_ + r) return false;
  const Vector3 end = c + dir * reach;
  for (const auto& p : shadowView_.planes) {
    // Distance to a plane changes linearly along the sweep, so the larger of its two ends bounds
    // the whole path. Ends at -5 and -3 with radius 1 are wholly outside; with radius 4 the caster
    // stays.
    const float a = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
    const float b = p[0] * end.x + p[1] * end.y + p[2] * end.z + p[3];
    if (std::max(a, b) < -r) return false;
  }
  return true;
}

void Renderer::RenderShadowMap() {
  const Frustum box = Frustum::From(lightViewProj_);
  visible_.clear();
  // A new pass number makes each group choose its level afresh for the shadow view.
  pass_ = NextPass();
  for (uint32_t i = 0; i < items_.size(); ++i) {
    Item& it = items_[i];
    // The group test comes last, so a level is worked out only for groups with a part that can
    // cast into view.
    if (it.castShadows && !it.material->unlit && box.Contains(it.center, it.radius) &&
        CastsIntoView(it.center, it.radius) && AtGroupLevel(it, shadowLod_)) {
      // A shadow shows only an outline, blurred over a texel or so by the filtering, and no
      // finer on screen than the caster itself where it stands: whichever allows more, in
      // world units.
      const float depth =
          std::max(Vector3::Dot(it.center - shadowEye_, shadowEyeForward_), shadowEyeNear_);
      const float allowed = std::max(shadowDetailTexels * shadowTexelWorld_,
                                     detailTolerancePixels * depth * shadowEyeUnitsPerPixel_);
      it.drawMesh = Detail(it, allowed * LevelTolerance(it));
      visible_.push_back(i);
    }
  }
  // Sorting by address puts equal meshes side by side, so each distinct mesh becomes one batch.
  // The order among meshes does not matter, since only the nearest depth is kept.
  std::sort(visible_.begin(), visible_.end(),
            [&](uint32_t a, uint32_t b) { return items_[a].drawMesh < items_[b].drawMesh; });
  instanceData_.clear();
  batches_.clear();
  for (uint32_t idx : visible_) {
    const Item& it = items_[idx];
    // Taken before the append: the number of instances so far is this item's own place in the
    // buffer.
    const uint32_t slot = static_cast<uint32_t>(instanceData_.size() / kInstanceFloats);
    AppendInstance(it, instanceData_);
    if (!batches_.empty() && batches_.back().mesh == it.drawMesh)
      ++batches_.back().count;
    else
      batches_.push_back({it.drawMesh, slot, 1, false, false, false, false});
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  // glClear obeys both the scissor rectangle and the depth mask, so either one left over from
  // earlier drawing could keep part of the old map.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Cleared even with no casters: the cameras still sample the map this frame and must find it
  // empty.
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!batches_.empty()) {
    UploadInstances(instanceData_);
    shadow_.Use();
    SetMatrix(shadow_, "uViewProj", lightViewProj_);
    // Both faces, pushed back a little: thin boxes still cast and lit faces stay clean.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Adds depth in proportion to the slope plus a small constant, so a surface does not shadow
    // itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    DrawBatches(batches_.data(), batches_.size(), true);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

// The program must be in use. A mode of -1 stands for no fog; otherwise the shader gets the
// FogMode value as a number (0, 1 or 2), so reordering that enum would change what it draws.
void Renderer::SetFogUniforms(GlProgram& p) {
  const Color fc = RenderSettings::fogColor;
  glUniform4f(p.Uniform("uFogColor"), fc.r, fc.g, fc.b, 1);
  const float mode = RenderSettings::fog ? static_cast<float>(RenderSettings::fogMode) : -1.0f;
  glUniform4f(p.Uniform("uFogParams"), mode, RenderSettings::fogStartDistance,
              RenderSettings::fogEndDistance, RenderSettings::fogDensity);
}

// Makes no GL call: it fills the arrays that SetMeshUniforms sends for each camera, and hands the
// chosen main light back through the reference.
void Renderer::SetLightUniforms(Scene& scene, const Light*& mainLight) {
  // The shadow caster first, then other lights, up to four.
  lightCount_ = 0;
  mainLight = nullptr;
  for (const Light* l : RenderRegistry<Light>::Items()) {
    if (&l->scene() != &scene || l->intensity <= 0) continue;
    // Takes the first lit light, then gives it up once for the first that casts shadows. With A
    // casting none and B and C both casting, B wins.
    if (!mainLight ||
        (mainLight->shadows == LightShadows::None && l->shadows != LightShadows::None))
      mainLight = l;
  }
  // Light colours go to the shader in linear terms (gamma 2, as the shader uses).
  auto linear = [](const Light* l) {
    // Squaring turns 0.5 into 0.25; the intensity is applied afterwards and is not squared.
    const Color c = l->color;
    return Vector3{c.r * c.r, c.g * c.g, c.b * c.b} * l->intensity;
  };
  if (mainLight) {
    lightDirs_[0] = mainLight->direction();
    lightColors_[0] = linear(mainLight);
    lightCount_ = 1;
  }
  for (const Light* l : RenderRegistry<Light>::Items()) {
    if (lightCount_ >= 4) break;
    // The main light already has slot 0. Slots past lightCount_ keep old values, which is why the
    // count is sent along.
    if (l == mainLight || &l->scene() != &scene || l->intensity <= 0) continue;
    lightDirs_[lightCount_] = l->direction();
    lightColors_[lightCount_] = linear(l);
    ++lightCount_;
  }
}

void Renderer::Render(Scene& scene, int width, int height) {
  // Reset even when nothing can be drawn. RenderOverlay adds to these numbers, so calling it after
  // Render gives totals for the frame.
  stats_ = {};
  if (!initialized_ || width <= 0 || height <= 0) return;
  // Kept for RenderCamera, which needs the scene for its particles.
  scene_ = &scene;
  GatherItems(scene);
  const Light* mainLight = nullptr;
  SetLightUniforms(scene, mainLight);
  if (PrepareShadows(scene, mainLight)) RenderShadowMap();
  // The shadow pass leaves framebuffer 0 bound to nothing of ours: it binds its own, so the target
  // has to be bound again. It is 0 for the window and the picture's framebuffer while one is
  // drawn.
  glBindFramebuffer(GL_FRAMEBUFFER, target_);

  std::vector<Camera*>& cams = cameras_;
  cams.clear();
  for (Camera* c : Camera::allCameras())
    if (&c->scene() == &scene) cams.push_back(c);
  // Cameras of lower depth draw first and later ones over them. The sort is stable, so equal
  // depths keep their order.
  InPlaceStableSort(cams.begin(), cams.end(),
                    [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  // Without a camera nothing else would clear the target, and the last frame would stay. A picture
  // is cleared to transparent, the window to opaque black.
  if (cams.empty()) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, target_ ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cams) RenderCamera(*cam, width, height, mainLight);
  // RenderCamera leaves the scissor on, which would clip later clears and draws to the last
  // camera's rect.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  stats_.cameras = static_cast<int>(cams.size());
}

// Returns false for a rect that rounds to nothing, and the camera is then skipped.
bool Renderer::BeginCameraRect(const Camera& cam, int width, int height) {
  const Rect pr = cam.pixelRect();
  // The host keeps Screen at the drawable size; scale anyway if they differ.
  const float sx = static_cast<float>(width) / std::max(1, Screen::width());
  const float sy = static_cast<float>(height) / std::max(1, Screen::height());
  const int vx = static_cast<int>(std::lround(pr.x * sx)),
            vy = static_cast<int>(std::lround(pr.y * sy));
  const int vw = static_cast<int>(std::lround(pr.width * sx)),
            vh = static_cast<int>(std::lround(pr.height * sy));
  if (vw <= 0 || vh <= 0) return false;
  glViewport(vx, vy, vw, vh);
  // glClear ignores the viewport; the scissor is what keeps this camera from wiping the others'
  // rects.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  glDepthMask(GL_TRUE);
  // Leaves the colours of earlier cameras in place, so this one draws on top of their picture.
  if (cam.clearDepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    const Color bg = cam.backgroundColor;
    // The window stays opaque; an offscreen picture keeps the background's alpha.
    glClearColor(bg.r, bg.g, bg.b, target_ ? bg.a : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  return true;
}

// Fills visible_ and transparent_ with indices into items_ and sets each item's drawMesh for this
// camera, overwriting the choice of the pass before.
void Renderer::CollectVisible(const Camera& cam, const Frustum& frustum) {
  const Rect pr = cam.pixelRect();
  const Vector3 camPos = cam.transform().position();
  // Pixels per world unit at unit distance (perspective) or anywhere (orthographic), for
  // picking the level of detail. Counted in the rect's screen pixels, not the drawable's, so
  // the meshes drawn do not change with the size of the target.
  const float rectPixels = std::max(pr.height, 1.0f) * 0.5f;
  // With a rect 1080 pixels high and a 60 degree view this is 540 / 0.577, about 935 pixels per
  // unit at distance 1.
  const float pixelScale = cam.orthographic
                               ? rectPixels / std::max(cam.orthographicSize, 1e-6f)
                               : rectPixels / std::tan(cam.fieldOfView * Mathf::kDeg2Rad * 0.5f);
  const Vector3 camFwd = cam.transform().forward();
  const LodView lod{camPos, cam.orthographic ? Vector3::zero() : camFwd,
                    cam.orthographic ? 1.0f : cam.nearClipPlane, pixelScale, camFwd};
  pass_ = NextPass();
  visible_.clear();
  transparent_.clear();
  for (uint32_t i = 0; i < items_.size(); ++i) {
    Item& it = items_[i];
    if (!SameLayerMask(cam.cullingMask, it.layer) || !frustum.Contains(it.center, it.radius) ||
        !AtGroupLevel(it, lod))
      continue;
    // The world size one pixel covers at the item's depth, at least the near plane's. With 935
    // pixels per unit, an item 10 units away gets 10 / 935, about 0.011.
    float worldPerPixel = 1.0f / pixelScale;
    if (!cam.orthographic)
      worldPerPixel *= std::max(Vector3::Dot(it.center - camPos, camFwd), cam.nearClipPlane);
    it.drawMesh = Detail(it, detailTolerancePixels * worldPerPixel * LevelTolerance(it));
    (it.material->transparent ? transparent_ : visible_).push_back(i);
  }
  // The same fields that BuildBatches compares when it merges items. A field missing here would
  // scatter matching items and split their batches.
  auto key = [&](uint32_t i) {
    const Item& it = items_[i];
    return std::make_tuple(it.drawMesh, it.material->unlit, it.receiveShadows, it.mirrored);
  };
  std::sort(visible_.begin(), visible_.end(),
            [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
  // Blending needs the furthest first, so these are ordered by distance and not by mesh; they
  // share a batch only when neighbours happen to match.
  std::sort(transparent_.begin(), transparent_.end(), [&](uint32_t a, uint32_t b) {
    return (items_[a].center - camPos).sqrMagnitude() > (items_[b].center - camPos).sqrMagnitude();
  });
}

// Puts both lists into one upload with the opaque batches in front, and returns how many those
// are, so RenderCamera can draw the sky in between.
size_t Renderer::BuildBatches() {
  instanceData_.clear();
  batches_.clear();
  auto add = [&](uint32_t idx, bool transparent) {
    const Item& it = items_[idx];
    const uint32_t slot = static_cast<uint32_t>(instanceData_.size() / kInstanceFloats);
    AppendInstance(it, instanceData_);
    if (!batches_.empty()) {
      Batch& b = batches_.back();
      // Items join only the last batch, which keeps the far-to-near order. Comparing `transparent`
      // stops the first transparent item from joining the last opaque batch and moving the
      // boundary.
      if (b.mesh == it.drawMesh && b.unlit == it.material->unlit &&
          b.receiveShadows == it.receiveShadows && b.mirrored == it.mirrored &&
          b.transparent == transparent) {
        ++b.count;
        return;
      }
    }
    batches_.push_back(
        {it.drawMesh, slot, 1, it.material->unlit, it.receiveShadows, it.mirrored, transparent});
  };
  for (uint32_t i : visible_) add(i, false);
  const size_t opaqueBatches = batches_.size();
  for (uint32_t i : transparent_) add(i, true);
  UploadInstances(instanceData_);
  return opaqueBatches;
}

// The values stay with the program, so RenderCamera can switch to the sky's program and back
// without sending them again.
void Renderer::SetMeshUniforms(const Matrix4x4& viewProj, Vector3 camPos, const Light* mainLight) {
  mesh_.Use();
  SetMatrix(mesh_, "uViewProj", viewProj);
  SetMatrix(mesh_, "uShadowMatrix", shadowMatrix_);
  // One and a half shadow texels in world units, so the offset follows the map's resolution; 0
  // without shadows.
  glUniform1f(mesh_.Uniform("uNormalOffset"), shadowTexelWorld_ * 1.5f);
  SetVec3(mesh_, "uCameraPos", camPos);
  const Color amb = RenderSettings::ambientLight;
  // Squared like the light colours, so both are linear when they are added up.
  glUniform3f(mesh_.Uniform("uAmbient"), amb.r * amb.r, amb.g * amb.g, amb.b * amb.b);
  glUniform1i(mesh_.Uniform("uLightCount"), lightCount_);
  // Reads twelve floats in a row from the first vector, so Vector3 must stay three floats with no
  // padding.
  glUniform3fv(mesh_.Uniform("uLightDir"), 4, &lightDirs_[0].x);
  glUniform3fv(mesh_.Uniform("uLightColor"), 4, &lightColors_[0].x);
  glUniform1f(mesh_.Uniform("uShadowStrength"), mainLight ? mainLight->shadowStrength : 0.0f);
  // Shadows fade over the last fifth of the distance: with 70, from 56 to 70.
  const float fadeEnd = RenderSettings::shadowDistance;
  glUniform2f(mesh_.Uniform("uShadowFade"), fadeEnd * 0.8f, fadeEnd);
  glUniform2f(mesh_.Uniform("uShadowTexel"), 1.0f / shadowSize_, 1.0f / shadowSize_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glUniform1i(mesh_.Uniform("uShadowMap"), 0);
  SetFogUniforms(mesh_);
}

void Renderer::RenderCamera(Camera& cam, int width, int height, const Light* mainLight) {
  if (!BeginCameraRect(cam, width, height)) return;
  const Matrix4x4 viewProj = cam.viewProjectionMatrix();
  CollectVisible(cam, Frustum::From(viewProj));
  const size_t opaqueBatches = BuildBatches();
  SetMeshUniforms(viewProj, cam.transform().position(), mainLight);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  DrawBatches(batches_.data(), opaqueBatches, false);

  // Comes before the transparent meshes, which have to blend with the sky behind them.
  if (!cam.clearDepthOnly && cam.drawSky && RenderSettings::skybox) DrawSky(viewProj, mainLight);

  if (opaqueBatches < batches_.size()) {
    // Drawing the sky may have left its own program in use.
    mesh_.Use();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still hidden by opaque ones but write no depth, so they cannot cut
    // out what is blended after them.
    glDepthMask(GL_FALSE);
    DrawBatches(batches_.data() + opaqueBatches, batches_.size() - opaqueBatches, false);
    // Depth writes go back on, since clearing the depth buffer depends on them too.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  DrawParticles(*scene_, cam, viewProj);
}

void Renderer::DrawSky(const Matrix4x4& viewProj, const Light* mainLight) {
  const SkyMaterial& sky = *RenderSettings::skybox;
  sky_.Use();
  // The inverse takes screen positions back to world space, from which a view direction can be
  // found for each pixel.
  SetMatrix(sky_, "uInvViewProj", viewProj.Inverse());
  SetColor3(sky_, "uTop", sky.topColor);
  SetColor3(sky_, "uHorizon", sky.horizonColor);
  SetColor3(sky_, "uBottom", sky.bottomColor);
  glUniform1f(sky_.Uniform("uExponent"), std::max(0.05f, sky.exponent));
  if (mainLight) {
    // The light's direction is the way its rays travel, so the sun is seen the opposite way.
    SetVec3(sky_, "uSunDir", -mainLight->direction());
    SetColor3(sky_, "uSunColor", mainLight->color);
    glUniform1f(sky_.Uniform("uSunGlow"), sky.sunGlow);
  } else {
    // The direction and colour keep their last values without a light; a glow of 0 is sent in
    // place of them.
    glUniform1f(sky_.Uniform("uSunGlow"), 0.0f);
  }
  // At the far plane behind everything already drawn: only uncovered pixels pay for it.
  glDepthFunc(GL_LEQUAL);
  // Depth at the far plane ties with the cleared buffer, which is why the test above must accept
  // equal values. Nothing is written, so later draws are not affected.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  // Three vertices with no buffer behind them: the vertex shader has to make the positions itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  ++stats_.triangles;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

// Gathers the particles of every system this camera sees into one list, so overlapping effects are
// sorted against each other and drawn in a single call.
void Renderer::DrawParticles(Scene& scene, Camera& cam, const Matrix4x4& viewProj) {
  const Transform& ct = cam.transform();
  const Vector3 camPos = ct.position(), fwd = ct.forward();
  std::vector<ParticleOrder>& order = particleOrder_;
  order.clear();
  particleData_.clear();
  for (ParticleSystem* ps : RenderRegistry<ParticleSystem>::Items()) {
    if (&ps->scene() != &scene || ps->particles().empty()) continue;
    if (!SameLayerMask(cam.cullingMask, ps->gameObject().layer())) continue;
    const bool world = ps->simulationSpace == ParticleSpace::World;
    const Matrix4x4& m = ps->transform().localToWorldMatrix();
    for (const ParticleSystem::Particle& p : ps->particles()) {
      // Local particles move with their system's transform, while world ones stay where they were
      // emitted.
      const Vector3 wp = world ? p.position : m.MultiplyPoint3x4(p.position);
      const Color c = ps->ColorAt(p);
      // An alpha this low is less than one step of an 8-bit channel (1 / 255 is 0.0039).
      if (c.a <= 0.003f) continue;
      // An offset in floats, not a pointer, because the vector may move as it grows.
      const uint32_t at = static_cast<uint32_t>(particleData_.size());
      const float v[kParticleFloats] = {wp.x,
                                        wp.y,
                                        wp.z,
                                        ps->SizeAt(p),
                                        c.r,
                                        c.g,
                                        c.b,
                                        c.a,
                                        p.rotation * Mathf::kDeg2Rad,
                                        Mathf::Clamp01(ps->softness),
                                        ps->additive ? 1.0f : 0.0f,
                                        0};
      particleData_.insert(particleData_.end(), v, v + kParticleFloats);
      // Depth along the view direction, not distance from the eye, as the sort key.
      order.push_back({Vector3::Dot(wp - camPos, fwd), at});
    }
  }
  if (order.empty()) return;
  std::sort(order.begin(), order.end(),
            [](const ParticleOrder& a, const ParticleOrder& b) { return a.depth > b.depth; });
  // Reuses the mesh instances' scratch list. Those are on the GPU by now and this camera's mesh
  // batches are drawn, so nothing reads the old contents.
  instanceData_.resize(particleData_.size());
  for (size_t i = 0; i < order.size(); ++i)
    std::memcpy(&instanceData_[i * kParticleFloats], &particleData_[order[i].offset],
                kParticleFloats * sizeof(float));
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, instanceData_.size() * sizeof(float), instanceData_.data(),
               GL_STREAM_DRAW);
  particle_.Use();
  SetMatrix(particle_, "uViewProj", viewProj);
  SetVec3(particle_, "uCamRight", ct.right());
  SetVec3(particle_, "uCamUp", ct.up());
  SetVec3(particle_, "uCameraPos", camPos);
  SetFogUniforms(particle_);
  glEnable(GL_BLEND);
  // Premultiplied: covering particles blend over, additive ones (alpha 0) add.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Particles are tested against the scene's depth but write none, so their quads do not cut into
  // each other.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(order.size()));
  ++stats_.drawCalls;
  // Each quad is a fan of two triangles.
  stats_.triangles += 2 * static_cast<long long>(order.size());
  stats_.particles += static_cast<int>(order.size());
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Empties the 2D batch on each way out, even when nothing can be drawn; otherwise its vertices
// would pile up from frame to frame.
void Renderer::RenderOverlay(int width, int height) {
  Draw2DBatch& batch = Draw2DBatch::Instance();
  if (!initialized_ || batch.vertices.empty() || width <= 0 || height <= 0) {
    batch.Clear();
    return;
  }
  GlyphAtlas& glyphs = GlyphAtlas::Instance();
  if (glyphs.revision() != glyphRevision_) {
    // Refills the storage made in Init, so the atlas size must not change.
    glBindTexture(GL_TEXTURE_2D, glyphTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kWidth, GlyphAtlas::kHeight, GL_RED,
                    GL_UNSIGNED_BYTE, glyphs.pixels().data());
    glyphRevision_ = glyphs.revision();
  }
  // Pictures set into the sprite atlas since the last upload.
  if (SpriteAtlas::Revision() != spriteRevision_) {
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SpriteAtlas::kWidth, SpriteAtlas::kHeight, GL_RGBA,
                    GL_UNSIGNED_BYTE, SpriteAtlas::Pixels().data());
    // The smaller levels are not updated by the upload; without this, shrunken icons would show
    // the old pictures.
    glGenerateMipmap(GL_TEXTURE_2D);
    spriteRevision_ = SpriteAtlas::Revision();
  }
  // Goes to the window, never to target_, so offscreen pictures carry no interface.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  overlay_.Use();
  glUniform2f(overlay_.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTex_);
  glUniform1i(overlay_.Uniform("uSprites"), 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTex_);
  glUniform1i(overlay_.Uniform("uGlyphs"), 1);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  glBufferData(GL_ARRAY_BUFFER, batch.vertices.size() * sizeof(Draw2DBatch::Vertex),
               batch.vertices.data(), GL_STREAM_DRAW);
  // Runs are drawn in the order recorded, with no depth test, so later ones cover earlier ones.
  for (const Draw2DBatch::Run& run : batch.runs) {
    if (run.count == 0) continue;
    if (run.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so that no partly covered pixel is lost: 10.4 to 20.2 becomes 10 to 21, a
      // width of 11. The rect goes to GL unflipped, so its y counts from the bottom.
      const int x = static_cast<int>(std::floor(run.clip.x)),
                y = static_cast<int>(std::floor(run.clip.y));
      const int x1 = static_cast<int>(std::ceil(run.clip.xMax())),
                y1 = static_cast<int>(std::ceil(run.clip.yMax()));
      glScissor(x, y, std::max(0, x1 - x), std::max(0, y1 - y));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    ++stats_.drawCalls;
  }
  stats_.overlayTriangles += static_cast<int>(batch.vertices.size() / 3);
  stats_.triangles += static_cast<long long>(batch.vertices.size() / 3);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  // Unit 0 is made active again because other code here, such as SetShadowMapSize, binds textures
  // without choosing a unit.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  batch.Clear();
}

// Keeps one framebuffer for pictures and gives it new storage when the size changes, so repeated
// pictures of one size allocate nothing here.
bool Renderer::PictureTarget(int width, int height) {
  if (!initialized_ || width <= 0 || height <= 0) return false;
  if (width != pictureW_ || height != pictureH_) {
    if (!pictureFbo_) {
      glGenFramebuffers(1, &pictureFbo_);
      glGenRenderbuffers(1, &pictureColor_);
      glGenRenderbuffers(1, &pictureDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, pictureColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, pictureDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pictureColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, pictureDepth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) return false;
    pictureW_ = width;
    pictureH_ = height;
  }
  return true;
}

// Draws and reads back in one call, which waits for the GPU to finish. It refuses while a started
// picture is pending, because a new size would change pictureW_ and pictureH_, which FinishPicture
// still needs.
bool Renderer::RenderPicture(Scene& scene, int width, int height, std::vector<uint8_t>& rgba) {
  if (picturePending() || !PictureTarget(width, height)) return false;
  // The cameras frame themselves by the screen's size: for the picture it is the picture's.
  const int screenW = Screen::width(), screenH = Screen::height();
  Screen::SetSize(width, height);
  // Makes Render draw into the picture and keep the background's alpha. It and the screen size are
  // put back below whether or not the read succeeds.
  target_ = pictureFbo_;
  Render(scene, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
  const bool read = ReadPixels(width, height, rgba);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  target_ = 0;
  Screen::SetSize(screenW, screenH);
  return read;
}

// The variant that does not wait: the pixels are copied into a buffer on the GPU's side, and
// FinishPicture is called on later frames until it returns them.
bool Renderer::StartPicture(Scene& scene, int width, int height) {
  if (picturePending() || !PictureTarget(width, height)) return false;
  // The cameras frame themselves by the screen's size: for the picture it is the picture's.
  const int screenW = Screen::width(), screenH = Screen::height();
  Screen::SetSize(width, height);
  target_ = pictureFbo_;
  Render(scene, width, height);
  if (!picturePbo_) glGenBuffers(1, &picturePbo_);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, picturePbo_);
  // Four bytes a pixel. The cast comes first so that the product is not computed as int.
  glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr,
               GL_STREAM_READ);
  glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the call need
  // not wait for the pixels.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Left bound, it would make the pointer in ReadPixels count as an offset into this buffer.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  target_ = 0;
  Screen::SetSize(screenW, screenH);
  // On an error no fence is made, so FinishPicture has nothing to wait for and returns false.
  if (glGetError() != GL_NO_ERROR) return false;
  pictureSync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Sent now, so the fence can come true by the next frame.
  glFlush();
  return pictureSync_ != nullptr;
}

// False can mean that no picture was started, that it is not ready yet, or that reading it failed.
bool Renderer::FinishPicture(std::vector<uint8_t>& rgba) {
  if (!pictureSync_) return false;
  GLsync sync = static_cast<GLsync>(pictureSync_);
  // A timeout of 0 only asks and does not wait; the fence is kept for the next try.
  if (glClientWaitSync(sync, 0, 0) == GL_TIMEOUT_EXPIRED) return false;
  glDeleteSync(sync);
  // Cleared before the read, so a failed read does not leave the picture pending for ever.
  pictureSync_ = nullptr;
  std::vector<uint8_t> raw(static_cast<size_t>(pictureW_) * pictureH_ * 4);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, picturePbo_);
#ifdef __EMSCRIPTEN__
  // WebGL 2 cannot map a buffer for reading and offers this copy instead.
  glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(raw.size()), raw.data());
#else
  // OpenGL ES 3.0 reads a buffer only by mapping it; desktop GL can do either.
  if (const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0,
                                            static_cast<GLsizeiptr>(raw.size()), GL_MAP_READ_BIT)) {
    std::memcpy(raw.data(), mapped, raw.size());
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
#endif
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // Catches a failed wait or mapping as well, so blank pixels are not handed out as a picture.
  if (glGetError() != GL_NO_ERROR) return false;
  FlipRows(raw, pictureW_, pictureH_, rgba);
  return true;
}

void Renderer::FlipRows(const std::vector<uint8_t>& raw, int width, int height,
                        std::vector<uint8_t>& rgba) const {
  // GL's first row is the bottom one; images start at the top.
  rgba.resize(raw.size());
  // With height 3, source row 0 goes to row 2, 1 stays and 2 goes to 0. `raw` must hold width *
  // height * 4 bytes and be a different vector from `rgba`.
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&rgba[(height - 1 - y) * row], &raw[y * row], row);
}

// Reads whichever framebuffer the caller has bound, with no pack buffer bound, and waits for the
// GPU. On a GL error `rgba` is left untouched.
bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
  if (!initialized_ || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return false;
  FlipRows(raw, width, height, rgba);
  return true;
}
