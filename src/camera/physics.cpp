/*
 * Steps the eye's height under gravity; a jump only sets velocity and flag, and the next step
 * moves the eye.
 */
#include "camera/physics.h"

#include "camera/camera.h"

void updatePhysics(Camera& viewer, float dt) {
    if (!viewer.OnGround) viewer.VerticalVelocity = viewer.Gravity * dt + viewer.VerticalVelocity;
    // Uses the velocity just updated: from 8 with gravity -20, dt 0.1 gives 6, a rise of 0.6.
    viewer.Position.y = viewer.Position.y + viewer.VerticalVelocity * dt;
    if (viewer.Position.y <= 0.0f) {  // ground height; the overshoot of a landing is dropped
        viewer.Position.y = 0.0f;
        viewer.VerticalVelocity = 0.0f;
        viewer.OnGround = true;
    }
}

void updatePhysics(float dt) { updatePhysics(camera, dt); }

void startJump(Camera& viewer) {
    viewer.VerticalVelocity = viewer.JumpSpeed;
    // Left true, gravity would be skipped and the rise never slow.
    viewer.OnGround = false;
}
