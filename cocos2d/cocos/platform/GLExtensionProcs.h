#pragma once

// The OpenGL ES extension entry points (glext::) of the platform this build runs on.
#include "platform/linux/GLExtensionProcs.h"
