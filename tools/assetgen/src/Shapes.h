#pragma once

// Turns a frame of the manifest into its picture at a pixel density.
//
// Shapes and their settings (colours are palette names or RRGGBB[AA]; "A>B" is a gradient from top to
// bottom, or from left to right with dir=h):
//   rect      the whole frame filled; edge=C line=W draws lines on the sides named by sides=tblr
//   round     rounded rectangle: fill, edge, line, radius, lip=C (a darker lower rim), gloss=1
//   button    round with a lighter top, a lip and gloss made from fill; radius defaults to a quarter
//             of the height
//   pill      round with half-circle ends
//   circle    an ellipse filling the frame
//   ring      an ellipse outline (line=W)
//   frame     a rounded outline (line=W) over an optional fill
//   glyph     only the glyph (fill= colours it)
//   corner    one rounded corner of a box: at=bl|br|tl|tr, the radius being the frame's size
//   end       one half-round end of a bar: at=l|r
//   tri       a triangle pointing dir=up|down|left|right
//   scribble  a paper background with light pencil loops (ink=, seed=)
//   ribbon    a banner with notched ends
//   burst     rays from the centre: rays=N; oval=1 squeezes it to the frame
//   bubble    a speech bubble with its tail at the bottom left
//   tile      a letter tile: bevelled rounded square
//   arrowbar  a bar whose right end is a point
//   tear      a strip of paper with a torn lower edge
//   glow      a soft round spot fading to transparent
//   stroke    a brush stroke across the frame
//   pattern   a canvas grain for texture brushes
// Any shape may add glyph=NAME (ink=C, gsize=fraction of the smaller side), text="..." (tcolour=C,
// tsize=cap height in points), and pad=P (the shape stays P points inside the frame). inset=L[,T,R,B]
// declares nine-slice cap insets in points; the frame must leave a middle to stretch and its corners
// must fit inside them.

#include "Image.h"
#include "Manifest.h"

namespace assetgen {

// Draws the frame at the scale; throws ManifestError for unknown shapes, glyphs or bad settings.
Image drawFrame(const FrameSpec& frame, const Manifest& manifest, double scale);

// The frame's size in pixels at a scale: points times scale, rounded, at least 1.
int pixelSize(double points, double scale);

}  // namespace assetgen
