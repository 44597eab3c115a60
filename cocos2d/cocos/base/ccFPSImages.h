#pragma once

// The PNG image of the statistics display's digits ("./0123456789", 12 x 32 pixel cells), and its
// length in bytes.
const unsigned char* cc_fps_images_png();
unsigned int cc_fps_images_len();
