#pragma once

class QWidget;

namespace zaruza {

// Scales, once per widget tree, the layout margins and spacings and the widgets' minimum and
// maximum sizes by `factor` (marker property "_zaruzaGeometryScaled" on the root).
void apply_geometry_scale(QWidget* root, double factor);

// Shrinks push-button fonts in 0.25 pt steps until their text fits, down to
// max(minimum_pt, minimum_pt x UI_SCALE). Callers run it from a zero-delay single shot.
void fit_button_texts(QWidget* root, double minimum_pt = 7.5);

}  // namespace zaruza
