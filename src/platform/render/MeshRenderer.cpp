/*
 * Registers a mesh renderer for drawing while it is enabled; the destructor removes it as well.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderRegistry.h"

MeshRenderer::~MeshRenderer() {
  RenderRegistry<MeshRenderer>::Remove(this);
}
void MeshRenderer::OnEnable() {
  RenderRegistry<MeshRenderer>::Add(this);
}
void MeshRenderer::OnDisable() {
  RenderRegistry<MeshRenderer>::Remove(this);
}
