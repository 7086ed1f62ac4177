/*
 * Hands the two boss templates and the level list to a field visitor, under names LevelManager's
 * messages repeat.
 */
#include "game/framework/LevelManagerData.h"

#include "engine/core/Fields.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(LevelManagerData);

void LevelManagerData::Fields(engine::FieldVisitor& v) {
  v("bossFightLevel", bossFightLevel);
  v("CPIbossFightLevel", CPIbossFightLevel);
  v("levelTemplates", levelTemplates);
}

}  // namespace Norvel
