#pragma once

// The thread naming now lives with the background-job helper; one definition in the program.
#include "core/background_job.h"
