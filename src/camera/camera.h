#pragma once

#include <glm/glm.hpp>

// Direction of one keyboard step.
enum Camera_Movement : int { FORWARD = 0, BACKWARD = 1, LEFT = 2, RIGHT = 3 };

// The first-person viewer. Angles are degrees, lengths world units (one map cell is one unit, y up).
// It also carries the eye's vertical-motion state, which only updatePhysics and the jump key touch.
class Camera {
public:
    glm::vec3 Position;
    glm::vec3 Front;
    glm::vec3 Up;
    glm::vec3 Right;
    glm::vec3 WorldUp;
    float Yaw;    // 0 looks along +x, 90 along +z, -90 along -z
    float Pitch;  // positive looks up
    float MovementSpeed;     // units per second
    float MouseSensitivity;  // degrees per unit of cursor offset
    float Fov;               // vertical field of view, degrees, kept in [1, 90] by scrolling
    float VerticalVelocity;  // units per second, positive up
    float Gravity;           // units per second squared
    float JumpSpeed;         // units per second
    bool OnGround;

    Camera(glm::vec3 position, glm::vec3 up, float yaw, float pitch);

    // One walking step of dt seconds in the horizontal plane; walls do not stop it.
    void ProcessKeyboard(Camera_Movement direction, float dt);
    // Turns by cursor offsets; a nonzero constrainPitch keeps the pitch within [-89, 89].
    void ProcessMouseMovement(float xoffset, float yoffset, unsigned char constrainPitch);
    // A positive offset narrows the view.
    void ProcessMouseScroll(float yoffset);
    glm::mat4 GetViewMatrix() const;
    void updateCameraVectors();
};

// The one viewer, at the centre of the start cell (1, 1), looking along -z.
extern Camera camera;
