#pragma once

#include "core/texts.h"
