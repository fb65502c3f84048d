#include "core/icons.h"
