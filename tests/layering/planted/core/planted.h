#pragma once

// A core header that reaches up into the widgets: the layering check must reject this tree.
#include "widgets/planted_widget.h"
