#include "engine/ui/pictogram.h"

namespace engine {

void Pictogram::Describe(TypeBuilder<Pictogram>& t) {
    t.Field("name", &Pictogram::name);
    t.Field("worldSpace", &Pictogram::worldSpace);
    t.Field("worldSize", &Pictogram::worldSize);
    t.Field("minHeight", &Pictogram::minHeight);
    t.Field("lift", &Pictogram::lift);
    t.Field("plate", &Pictogram::plate);
}

}  // namespace engine
