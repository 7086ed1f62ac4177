/*
 * Registers the Sample test component from a single translation unit.
 */
#include "TestComponents.h"

namespace engine::test {
SAWDASH_REGISTER_COMPONENT(Sample);
}
