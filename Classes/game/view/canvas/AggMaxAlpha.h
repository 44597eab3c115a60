#pragma once

#include <agg_color_rgba.h>
#include <agg_pixfmt_rgba.h>

// The "maximum alpha" compositing rule of translucent strokes, added to AGG's table of compositing
// operations for premultiplied RGBA: a covered pixel takes the source (scaled by the coverage) only
// where the source is more opaque than the pixel already is, so overlapping parts of one translucent
// stroke keep the stroke's alpha instead of getting darker.
namespace agg {

// Index of the rule in the table: right after AGG's standard operations.
constexpr unsigned comp_op_max_alpha = end_of_comp_op_e;
static_assert(comp_op_max_alpha == 24, "the maximum-alpha rule sits after the 24 standard operations");

template <class ColorT, class Order>
struct comp_op_rgba_max_alpha {
    using value_type = typename ColorT::value_type;
    using calc_type = typename ColorT::calc_type;

    static AGG_INLINE void blend_pix(value_type* p, value_type sr, value_type sg, value_type sb, value_type sa,
                                     cover_type cover) {
        if (cover < cover_full) {
            sr = static_cast<value_type>((calc_type(sr) * cover + base_mask) >> base_shift);
            sg = static_cast<value_type>((calc_type(sg) * cover + base_mask) >> base_shift);
            sb = static_cast<value_type>((calc_type(sb) * cover + base_mask) >> base_shift);
            sa = static_cast<value_type>((calc_type(sa) * cover + base_mask) >> base_shift);
        }
        if (sa <= p[Order::A]) return;
        p[Order::R] = sr;
        p[Order::G] = sg;
        p[Order::B] = sb;
        p[Order::A] = sa;
    }

private:
    enum { base_shift = ColorT::base_shift, base_mask = ColorT::base_mask };
};

// The table for the canvas's pixel format: AGG's operations, then the maximum-alpha rule. Declared
// here so that every user of the table sees this one instead of AGG's own.
template <>
comp_op_table_rgba<rgba8, order_rgba>::comp_op_func_type comp_op_table_rgba<rgba8, order_rgba>::g_comp_op_func[];

}  // namespace agg
