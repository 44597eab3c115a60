#pragma once

// Common base of the drawing recorder and the drawing parser.
class DrawingProcessor {};
