/*
 * Defines the virtual destructor, so deleting through a SecurityCenter pointer also destroys the
 * derived object.
 */
#include "platform/security.h"

namespace zaruza::platform {

SecurityCenter::~SecurityCenter() = default;

}  // namespace zaruza::platform
