#include "camera/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

Camera camera(glm::vec3(1.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f), -90.0f, 0.0f);

Camera::Camera(glm::vec3 position, glm::vec3 up, float yaw, float pitch)
    : Position(position),
      Front(0.0f, 0.0f, -1.0f),
      Up(0.0f),
      Right(0.0f),
      WorldUp(up),
      Yaw(yaw),
      Pitch(pitch),
      MovementSpeed(5.0f),
      MouseSensitivity(0.1f),
      Fov(90.0f),
      VerticalVelocity(0.0f),
      Gravity(-20.0f),
      JumpSpeed(8.0f),
      OnGround(true) {
    updateCameraVectors();
}

// A pitch of exactly +-90 leaves Front only a rounding residue of a horizontal part (about 4e-8), whose
// sign may even point backwards. Below this length (squared) the heading is taken from Right instead.
// Pitches the cursor can reach (|Pitch| <= 89) have a horizontal part of at least cos 89 deg = 0.017.
static constexpr float kNoHeadingSquared = 1e-12f;

static bool hasHeading(glm::vec3 v) { return v.x * v.x + v.z * v.z > kNoHeadingSquared; }

void Camera::ProcessKeyboard(Camera_Movement direction, float dt) {
    const float step = MovementSpeed * dt;
    const glm::vec3 hr = glm::normalize(glm::vec3(Right.x, 0.0f, Right.z));
    // Straight up or down, forward is the horizontal direction left of Right: WorldUp x hr.
    const glm::vec3 hf = hasHeading(Front) ? glm::normalize(glm::vec3(Front.x, 0.0f, Front.z))
                                           : glm::vec3(hr.z, 0.0f, -hr.x);
    switch (direction) {
    case FORWARD: Position += hf * step; break;
    case BACKWARD: Position -= hf * step; break;
    case LEFT: Position -= hr * step; break;
    case RIGHT: Position += hr * step; break;
    }
}

void Camera::ProcessMouseMovement(float xoffset, float yoffset, unsigned char constrainPitch) {
    xoffset *= MouseSensitivity;
    yoffset *= MouseSensitivity;
    Yaw += xoffset;
    Pitch += yoffset;
    if (constrainPitch) {
        if (Pitch > 89.0f) Pitch = 89.0f;
        if (Pitch < -89.0f) Pitch = -89.0f;
    }
    updateCameraVectors();
}

void Camera::ProcessMouseScroll(float yoffset) {
    Fov -= yoffset;
    if (Fov < 1.0f) Fov = 1.0f;
    if (Fov > 90.0f) Fov = 90.0f;
}

glm::mat4 Camera::GetViewMatrix() const { return glm::lookAt(Position, Position + Front, Up); }

void Camera::updateCameraVectors() {
    // Radians in single precision; trigonometry and products in double, each component rounded to float.
    const double yaw = glm::radians(Yaw);
    const double pitch = glm::radians(Pitch);
    const glm::vec3 d(static_cast<float>(std::cos(yaw) * std::cos(pitch)),
                      static_cast<float>(std::sin(pitch)),
                      static_cast<float>(std::sin(yaw) * std::cos(pitch)));
    Front = glm::normalize(d);
    if (hasHeading(Front)) {
        Right = glm::normalize(glm::cross(Front, WorldUp));
    } else if (!hasHeading(Right)) {
        // Straight up or down on the first computation: the right of the heading that Yaw gives.
        Right = glm::vec3(static_cast<float>(-std::sin(yaw)), 0.0f, static_cast<float>(std::cos(yaw)));
    }  // else straight up or down: keep the previous Right, so walking keeps its heading.
    Up = glm::normalize(glm::cross(Right, Front));
}
