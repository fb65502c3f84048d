#pragma once

// The thread-naming helper lives with the background-job helper; one definition serves both.
#include "core/background_job.h"
