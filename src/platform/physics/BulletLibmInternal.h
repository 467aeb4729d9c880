#pragma once

// Does nothing: PhysicsWorld calls it so that the linker keeps BulletLibm.cpp, whose float
// functions stand in for the C library's under Bullet, in every program with physics.
void KeepPortableLibm();
