#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/render/GlProgram.h"

class Scene;
class Camera;
class Mesh;
class Material;
class Light;
class LodGroup;

// Draws a scene with OpenGL: for each enabled camera by depth, the lit and
// shadowed meshes (instanced by mesh), the sky, see-through meshes back to front
// and particles; then, once per frame, the Draw2D queue on top. Figures in a LodGroup are
// drawn, and cast their shadows, from the parts of the level their height on screen calls for.
// Needs a current GL context from Init to Shutdown.
class Renderer {
 public:
  struct Stats {
    int drawCalls = 0;  // every draw call of the frame, shadow pass included
    int shadowDrawCalls = 0;
    long long shadowTriangles = 0;  // the part of triangles drawn into the shadow map
    int instances = 0;              // mesh instances drawn, summed over cameras
    int shadowCasters = 0;
    int particles = 0;
    int overlayTriangles = 0;
    // Every triangle handed to GL: meshes (shadow pass too), sky, particles, interface.
    long long triangles = 0;
    int cameras = 0;
  };

  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool Init(std::string& error);
  void Shutdown();
  bool initialized() const { return initialized_; }

  // Draws every enabled camera of the scene into the bound framebuffer.
  void Render(Scene& scene, int width, int height);
  // Draws the frame's Draw2D queue over everything and empties it.
  void RenderOverlay(int width, int height);
  // The bound framebuffer's pixels, RGBA with the top row first.
  bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;
  // Draws the scene's cameras into an offscreen picture of width x height, as if the screen
  // were that size, and reads it back (RGBA, top row first). Where nothing is drawn the picture
  // keeps the camera's background colour, alpha included, so a clear background stays clear.
  // The window's framebuffer and the screen size are left as they were.
  bool RenderPicture(Scene& scene, int width, int height, std::vector<uint8_t>& rgba);
  // The same picture without waiting for the GPU: StartPicture draws it and has its pixels
  // copied into a buffer as the GPU gets to it; FinishPicture, at a later frame, hands them
  // over once they are there (false until then, and when no picture was started). One picture
  // at a time: false when one is still pending. A read back at once would stall the frame for
  // all the GPU has still to draw, which a slow GPU makes a long wait.
  bool StartPicture(Scene& scene, int width, int height);
  bool FinishPicture(std::vector<uint8_t>& rgba);
  bool picturePending() const { return pictureSync_ != nullptr; }

  const Stats& stats() const { return stats_; }
  // Shadow map resolution in texels per side; takes effect at Init.
  int shadowMapSize = 2048;
  // Changes the shadow map's resolution of a renderer already set up (a drawing size that
  // shrank leaves fewer pixels for each texel to shade).
  void SetShadowMapSize(int size);
  int shadowSize() const { return shadowSize_; }
  // A mesh's coarser stand-ins (Mesh::lowDetail) are drawn wherever their surface strays from
  // the true shape by at most this many pixels of the camera's rect, judged at the object's
  // depth and scale: the choice depends only on the scene and the camera.
  float detailTolerancePixels = 2.0f;
  // The same for shadow casters, in texels of the shadow map (whose filtering blurs an outline
  // over two or so), or the pixels above where the caster stands, whichever allows more.
  float shadowDetailTexels = 3.0f;
  // A figure's shadow takes the level (LodGroup) the main camera would draw it at were it this
  // much smaller: a shadow shows a soft outline, never the parts inside it, and in a crowd the
  // outlines run together. A figure under a hundred pixels tall casts its dot's shadow, a blob.
  float shadowLodScale = 0.15f;

 private:
  struct Item {
    Mesh* mesh;
    Mesh* drawMesh;  // the one chosen for the current pass
    const Material* material;
    Matrix4x4 model;
    Vector3 center;
    float radius;
    Vector3 scale;  // of the model matrix along each of the mesh's axes
    int layer;
    bool castShadows, receiveShadows, mirrored;
    LodGroup* group;  // null: drawn at every size
    uint8_t lodLevels;
  };
  // How a pass judges a figure's size: pixels per world unit at unit depth along `forward`
  // (zero for a flat projection, whose depths all count as `nearDepth`), and the camera's own
  // forward, along which a flat projection looks everywhere.
  struct LodView {
    Vector3 eye, forward;
    float nearDepth, pixelsPerUnit;
    Vector3 look;
  };
  struct Frustum {
    float planes[6][4];
    bool Contains(Vector3 c, float r) const;
    static Frustum From(const Matrix4x4& viewProj);
  };
  struct Batch {
    Mesh* mesh;
    uint32_t first, count;
    bool unlit, receiveShadows, mirrored, transparent;
  };

  void GatherItems(Scene& scene);
  // Whether the item is drawn at the level its group takes in this pass (chosen once a pass).
  bool AtGroupLevel(const Item& it, const LodView& view);
  // How much coarser than the pass's tolerance the item's group lets it be at its level.
  static float LevelTolerance(const Item& it);
  // The mesh of the item's level-of-detail chain that strays at most `tolerance` world units.
  Mesh* Detail(const Item& it, float tolerance) const;
  bool PrepareShadows(Scene& scene, const Light*& light);
  void RenderShadowMap();
  // Whether a caster's shadow can fall inside the main camera's shaded view: it may stand
  // outside the view (a tower beside it), but one whose sweep along the light misses the view
  // draws nothing anyone sees.
  bool CastsIntoView(Vector3 center, float radius) const;
  void RenderCamera(Camera& cam, int width, int height, const Light* mainLight);
  // Sets the viewport and scissor to the camera's rect and clears it; false when it is empty.
  bool BeginCameraRect(const Camera& cam, int width, int height);
  // The items the camera sees, each with its level of detail: opaque ones in visible_ grouped
  // for batching, see-through ones in transparent_ from far to near.
  void CollectVisible(const Camera& cam, const Frustum& frustum);
  // Batches and uploads the instances of visible_ then transparent_; returns how many of the
  // batches are opaque.
  size_t BuildBatches();
  void SetMeshUniforms(const Matrix4x4& viewProj, Vector3 camPos, const Light* mainLight);
  void DrawBatches(const Batch* batches, size_t count, bool shadowPass);
  void DrawSky(const Matrix4x4& viewProj, const Light* mainLight);
  void DrawParticles(Scene& scene, Camera& cam, const Matrix4x4& viewProj);
  void UploadInstances(const std::vector<float>& data);
  void AppendInstance(const Item& it, std::vector<float>& out) const;
  void SetLightUniforms(Scene& scene, const Light*& mainLight);
  void SetFogUniforms(GlProgram& p);

  bool initialized_ = false;
  GlProgram mesh_, shadow_, sky_, particle_, overlay_;
  unsigned instanceVbo_ = 0, emptyVao_ = 0;
  unsigned particleVao_ = 0, particleCornerVbo_ = 0, particleVbo_ = 0;
  unsigned overlayVao_ = 0, overlayVbo_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  unsigned spriteTex_ = 0, glyphTex_ = 0;
  uint64_t glyphRevision_ = 0;
  int spriteRevision_ = 0;
  // The offscreen target of RenderPicture, made at its first size; 0 while drawing on screen.
  unsigned pictureFbo_ = 0, pictureColor_ = 0, pictureDepth_ = 0;
  int pictureW_ = 0, pictureH_ = 0;
  // The buffer a started picture is read into, and the fence that says it is there.
  unsigned picturePbo_ = 0;
  void* pictureSync_ = nullptr;
  bool PictureTarget(int width, int height);
  void FlipRows(const std::vector<uint8_t>& raw, int width, int height,
                std::vector<uint8_t>& rgba) const;
  unsigned target_ = 0;
  int shadowSize_ = 0;

  Scene* scene_ = nullptr;
  std::vector<Item> items_;
  std::vector<uint32_t> visible_, transparent_;
  std::vector<Batch> batches_;
  std::vector<Camera*> cameras_;
  std::vector<float> instanceData_, particleData_;
  struct ParticleOrder {
    float depth;
    uint32_t offset;
  };
  std::vector<ParticleOrder> particleOrder_;
  Matrix4x4 lightViewProj_, shadowMatrix_;
  float shadowTexelWorld_ = 0;
  Frustum shadowView_{};
  Vector3 shadowCenter_, shadowLightDir_, shadowEye_, shadowEyeForward_;
  float shadowEyeNear_ = 0, shadowEyeUnitsPerPixel_ = 0;
  float shadowRadius_ = 0;
  Vector3 lightDirs_[4], lightColors_[4];
  int lightCount_ = 0;
  Stats stats_;
  uint64_t pass_ = 0;
  LodView shadowLod_{};
};
