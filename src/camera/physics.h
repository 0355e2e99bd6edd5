#pragma once

class Camera;

// One step of dt seconds of the eye's vertical motion: gravity while airborne, then the move, then the
// ground at height 0, where the eye stops dead.
void updatePhysics(Camera& viewer, float dt);
// The same on the global camera.
void updatePhysics(float dt);

// The jump that SPACE applies in every frame it is down, in the air as well as on the ground.
void startJump(Camera& viewer);
