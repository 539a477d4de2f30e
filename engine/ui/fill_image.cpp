#include "engine/ui/fill_image.h"

#include "engine/ui/ui_registry.h"

namespace engine {

namespace {
// Written so that NaN fails both tests and lands on 0.
float Clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f;
}
}  // namespace

void FillImage::Describe(TypeBuilder<FillImage>& t) {
    t.Field("fillAmount", &FillImage::fillAmount);
    t.Field("shape", &FillImage::shape);
    t.Field("colour", &FillImage::colour);
    t.Field("backColour", &FillImage::backColour);
    t.Field("worldSpace", &FillImage::worldSpace);
    t.Field("worldSize", &FillImage::worldSize);
}

// The scene file writes the member directly, so the read clamps too.
float FillImage::FillAmount() const {
    return Clamp01(fillAmount);
}

void FillImage::SetFillAmount(float amount) {
    fillAmount = Clamp01(amount);
}

void FillImage::OnEnable() {
    UiRegistry::Of(scene()).Add(*this);
}

void FillImage::OnDisable() {
    UiRegistry::RemoveFrom(scene(), *this);
}

}  // namespace engine
