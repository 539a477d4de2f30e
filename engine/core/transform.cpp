#include "engine/core/transform.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/math_util.h"

namespace engine {
namespace {

// Writing back the value a transform holds (a walker put where it stands) is no change, so the
// systems that skip unmoved transforms skip it. Bit for bit: a -0 must still replace a 0.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

Transform::~Transform() {
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (Transform* c : children) c->parent = nullptr;
}

void Transform::MarkDirty() {
    // This holds because LocalToWorld refreshes the parent before the node, so a clean node never
    // sits below a dirty one.
    if (worldDirty) return;  // descendants of a dirty node are dirty already
    worldDirty = true;
    ++worldVersion;
    for (Transform* c : children) c->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (SameBits(p, localPosition)) return;
    localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    const glm::quat n = glm::normalize(q);
    if (SameBits(n, localRotation)) return;
    localRotation = n;
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    if (SameBits(s, localScale)) return;
    localScale = s;
    MarkDirty();
}
glm::vec3 Transform::LocalEulerAngles() const {
    return ToEulerDegrees(localRotation);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerDegrees(degrees));
}

const glm::mat4& Transform::LocalToWorld() const {
    if (worldDirty) {
        // Read right to left: a point is scaled, then rotated, then moved.
        glm::mat4 local = glm::translate(glm::mat4(1), localPosition) * glm::mat4_cast(localRotation) *
                          glm::scale(glm::mat4(1), localScale);
        world = parent ? parent->LocalToWorld() * local : local;
        worldDirty = false;
    }
    return world;
}

std::uint32_t Transform::WorldVersion() const {
    // Handed out clean: a change after this point finds the pose fresh and moves the number on.
    if (worldDirty) LocalToWorld();
    return worldVersion;
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

glm::quat Transform::Rotation() const {
    return parent ? glm::normalize(parent->Rotation() * localRotation) : localRotation;
}

// Multiplies scales axis by axis and ignores rotations between the levels, so it is only
// approximate when a rotated child sits under an unevenly scaled parent.
glm::vec3 Transform::LossyScale() const {
    return parent ? parent->LossyScale() * localScale : localScale;
}

glm::vec3 Transform::EulerAngles() const {
    return ToEulerDegrees(Rotation());
}

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent ? glm::vec3(glm::inverse(parent->LocalToWorld()) * glm::vec4(p, 1)) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerDegrees(degrees));
}

glm::vec3 Transform::Forward() const {
    return Rotation() * kForward;
}
glm::vec3 Transform::Right() const {
    return Rotation() * kRight;
}
glm::vec3 Transform::Up() const {
    return Rotation() * kUp;
}
void Transform::SetForward(const glm::vec3& direction) {
    SetRotation(LookRotation(direction, kUp));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(p, 1));
}

// The walk starts at this transform itself, so a transform counts as its own child; SetParent
// relies on that to refuse itself as parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose must be read before the parent changes. Position also leaves the matrix
    // clean, so the MarkDirty below moves the version on.
    glm::vec3 worldPos = Position();
    glm::quat worldRot = Rotation();
    glm::vec3 worldScale = LossyScale();
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent = newParent;
    if (parent) parent->children.push_back(this);
    MarkDirty();
    if (keepWorldPose) {
        // A world scale of 6 under a parent scale of 2 gives a local 3; an axis where the parent's
        // scale is 0 takes the world scale, avoiding a division by zero.
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1);
        for (int i = 0; i < 3; ++i)
            localScale[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
    owner->OnParentChanged();
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent) return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The index counts places after the removal: in A, B, C, moving A to 1 gives B, A, C, and an
    // index of 5 is cut to 2, the end.
    siblings.insert(siblings.begin() + static_cast<long>(std::min(index, siblings.size())), this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        // For "Counter/FoodStack" the first pass takes "Counter" and leaves "FoodStack"; the
        // second finds no slash, takes the rest and ends the loop. An empty path returns this
        // transform.
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            cur = cur->parent;
            if (!cur) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        // The first child of that name wins; there is no going back to try a later namesake if the
        // rest of the path fails.
        for (Transform* c : cur->children)
            if (c->gameObject().Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

}  // namespace engine
