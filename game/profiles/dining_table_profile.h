#pragma once
// A dining table: an ordered array of seats. It registers itself with the dine-in manager when
// it first becomes active, so tables hidden behind an unlock zone are not searched before.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"

namespace engine {
class Transform;
}

namespace game {

class DineInCustomerManager;
class SittingPoint;

class DiningTableProfile : public engine::Component {
public:
    std::vector<engine::Ref<SittingPoint>> sittingPoints;
    engine::Ref<DineInCustomerManager> customerManager;

    void Start() override;

    // Books the first free seat (or, all booked, looks at the last) and returns its point, or
    // nullptr when that seat still names a customer.
    engine::Transform* CheckForSittingPosition();
    bool AnySpotAvailable() const;

    static void Describe(engine::TypeBuilder<DiningTableProfile>& t);

private:
    SittingPoint* Candidate() const;
};

}  // namespace game
