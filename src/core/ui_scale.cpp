/*
 * Holds the scale mode, its factor and the font family as shared state, and derives pixel sizes,
 * point sizes and fonts from them. set_ui_scale_mode writes mode and factor together. The size and
 * font functions read the state at the time of the call, so sizes and fonts made earlier keep
 * their old values after a change.
 */
#include "core/ui_scale.h"

#include <algorithm>
#include <cmath>

namespace zaruza {
namespace {

QString g_mode = QStringLiteral("standard");
double g_scale = 1.0;
QString g_family = QStringLiteral("Segoe UI");

}  // namespace

const QList<QPair<QString, double>>& UI_SCALES()
{
    static const QList<QPair<QString, double>> scales{
        {QStringLiteral("compact"), 0.9},
        {QStringLiteral("standard"), 1.0},
        {QStringLiteral("large"), 1.15},
    };
    return scales;
}

bool is_ui_scale_mode(const QString& mode)
{
    return std::any_of(UI_SCALES().begin(), UI_SCALES().end(), [&](const auto& s) { return s.first == mode; });
}

const QString& UI_SCALE_MODE() { return g_mode; }
double UI_SCALE() { return g_scale; }
const QString& UI_FONT_FAMILY() { return g_family; }
void set_ui_font_family(const QString& family) { g_family = family; }

void set_ui_scale_mode(const QString& mode)
{
    // The fallback is settled first, so the loop below finds a match and g_scale cannot stay at
    // the factor of the former mode.
    g_mode = is_ui_scale_mode(mode) ? mode : QStringLiteral("standard");
    for (const auto& [name, factor] : UI_SCALES()) {
        if (name == g_mode)
            g_scale = factor;
    }
}

int round_half_even(double value) { return int(std::nearbyint(value)); }

// In compact, 16 becomes 14.4 and gives 14; a value of 0 gives 1.
int ui_px(double value) { return std::max(1, round_half_even(value * g_scale)); }

double ui_pt(double value, double minimum) { return std::max(minimum, value * g_scale); }

QFont ui_font(double size, QFont::Weight weight, bool italic)
{
    QFont font(g_family);
    // The default minimum of ui_pt applies here: size 8 in compact would be 7.2 and stays 8.
    font.setPointSizeF(ui_pt(size));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QFont pj_font(double size, int weight, bool italic)
{
    QFont::Weight w = QFont::Normal;
    switch (weight) {
    case 100:
        w = QFont::Thin;
        break;
    case 200:
        w = QFont::ExtraLight;
        break;
    case 300:
        w = QFont::Light;
        break;
    case 400:
        w = QFont::Normal;
        break;
    case 500:
        w = QFont::Medium;
        break;
    case 600:
        w = QFont::DemiBold;
        break;
    case 700:
        w = QFont::Bold;
        break;
    case 800:
        w = QFont::ExtraBold;
        break;
    case 900:
        w = QFont::Black;
        break;
    default:
        break;
    }
    return ui_font(size, w, italic);
}

QFont pj_font(double size, QFont::Weight weight, bool italic) { return ui_font(size, weight, italic); }

}  // namespace zaruza
