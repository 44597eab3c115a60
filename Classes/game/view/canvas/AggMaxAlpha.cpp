/*
 * Fills the table through which AGG picks a blend function by operation number, adding the
 * maximum-alpha rule for the canvas's pixel format.
 */
#include "game/view/canvas/AggMaxAlpha.h"

namespace agg {

// A function's position is its operation number, so the order must follow AGG's comp_op_e: clear
// is 0, src_over 3, exclusion 23, and the added rule lands on 24, the value of comp_op_max_alpha.
// Inserting or moving an entry would make existing numbers select another blend without a compile
// error. The closing null marks the end and is not an operation.
template <>
comp_op_table_rgba<rgba8, order_rgba>::comp_op_func_type comp_op_table_rgba<rgba8, order_rgba>::g_comp_op_func[] = {
    comp_op_rgba_clear<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_src<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_dst<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_src_over<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_dst_over<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_src_in<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_dst_in<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_src_out<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_dst_out<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_src_atop<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_dst_atop<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_xor<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_plus<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_multiply<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_screen<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_overlay<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_darken<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_lighten<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_color_dodge<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_color_burn<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_hard_light<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_soft_light<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_difference<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_exclusion<rgba8, order_rgba>::blend_pix,
    comp_op_rgba_max_alpha<rgba8, order_rgba>::blend_pix,
    nullptr,
};

}  // namespace agg
