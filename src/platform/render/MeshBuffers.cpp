/*
 * Creates, refreshes and frees the GL objects behind a mesh. Prepare uploads when needed and
 * records the mesh in uploaded_, while Release undoes both. Each listed mesh stores its own index
 * in gpuSlot, which makes removal constant time.
 */
#include "platform/render/MeshBuffers.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "platform/render/Mesh.h"

bool MeshBuffers::Prepare(Mesh& mesh) {
  if (!contextAlive_ || mesh.indices.empty() || mesh.vertices.empty()) return false;
  // A new mesh has both revisions at 0, so the vao test is what forces its first upload.
  if (mesh.vao != 0 && mesh.uploadedRevision == mesh.revision) return true;
  if (mesh.vao == 0) {
    GLuint ids[2];
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(2, ids);
    mesh.vbo = ids[0];
    mesh.ibo = ids[1];
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    const GLsizei stride = sizeof(Mesh::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Mesh::Vertex, uv)));
    // The per-instance attributes are pointed at the frame's instance buffer per draw.
    for (int i = 0; i < kInstanceAttributes; ++i) {
      glEnableVertexAttribArray(kFirstInstanceAttribute + i);
      glVertexAttribDivisor(kFirstInstanceAttribute + i, 1);
    }
    // The vertex array object records this binding, so it must be made while that object is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    mesh.gpuSlot = static_cast<int>(uploaded_.size());
    uploaded_.push_back(&mesh);
  } else {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  }
  glBufferData(GL_ARRAY_BUFFER, mesh.vertices.size() * sizeof(Mesh::Vertex), mesh.vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(uint32_t), mesh.indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  mesh.uploadedRevision = mesh.revision;
  return true;
}

void MeshBuffers::Release(Mesh& mesh) {
  if (mesh.gpuSlot >= 0 && mesh.gpuSlot < static_cast<int>(uploaded_.size()) &&
      uploaded_[mesh.gpuSlot] == &mesh) {
    // The last entry fills the gap: releasing slot 0 of three moves slot 2 there and updates its
    // gpuSlot. If the mesh is itself last, this changes nothing and the reset below still applies.
    uploaded_[mesh.gpuSlot] = uploaded_.back();
    uploaded_[mesh.gpuSlot]->gpuSlot = mesh.gpuSlot;
    uploaded_.pop_back();
  }
  mesh.gpuSlot = -1;
  if (mesh.vao != 0 && contextAlive_) {
    GLuint buffers[2] = {mesh.vbo, mesh.ibo};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &mesh.vao);
  }
  mesh.vao = mesh.vbo = mesh.ibo = 0;
}

// Release pops the last entry each time, so the loop ends. GL objects are deleted only if the
// context is still marked alive.
void MeshBuffers::ReleaseAll() {
  while (!uploaded_.empty()) Release(*uploaded_.back());
}
