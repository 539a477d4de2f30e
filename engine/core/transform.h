#pragma once
// Position, rotation and scale of a game object, local to its parent. World values are derived
// and cached; changing a local value marks the subtree stale.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;

class Transform : public Object {
public:
    explicit Transform(GameObject& owner) : owner(&owner) {}
    ~Transform() override;

    GameObject& gameObject() const { return *owner; }

    const glm::vec3& LocalPosition() const { return localPosition; }
    const glm::quat& LocalRotation() const { return localRotation; }
    const glm::vec3& LocalScale() const { return localScale; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    glm::vec3 EulerAngles() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    // Turns the object so that its forward axis runs along `direction`, keeping world up.
    void SetForward(const glm::vec3& direction);

    const glm::mat4& LocalToWorld() const;
    // A number that changes whenever the world pose changes: this transform's own values, or an
    // ancestor's, or its parent. Equal numbers mean an equal pose, so a system can skip
    // transforms that did not move since it last looked.
    std::uint32_t WorldVersion() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    Transform* Parent() const { return parent; }
    // keepWorldPose: the object stays where it is in the world and its locals change; otherwise
    // its locals are kept and it moves with the new parent.
    void SetParent(Transform* newParent, bool keepWorldPose = true);
    size_t ChildCount() const { return children.size(); }
    Transform& Child(size_t i) const { return *children[i]; }
    const std::vector<Transform*>& Children() const { return children; }
    // A descendant by a slash-separated path of names ("Counter/FoodStack"), or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    void SetSiblingIndex(size_t index);

private:
    friend class Scene;
    void MarkDirty();

    GameObject* owner;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    glm::vec3 localPosition{0};
    glm::quat localRotation{1, 0, 0, 0};
    glm::vec3 localScale{1};
    mutable glm::mat4 world{1};
    mutable bool worldDirty = true;
    // Moves on each time the world pose goes stale; a stale pose is made fresh before the number
    // is handed out, so the next change moves it on again.
    std::uint32_t worldVersion = 0;
};

}  // namespace engine
