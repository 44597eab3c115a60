#pragma once

// Particle-effect property lists (the dictionary the engine's particle systems read), made from the
// lines of particles.txt: each effect starts from a soft gravity emitter and overrides what it names.
//
//   NAME.plist key=value ...   keys are the property-list keys themselves (maxParticles, duration,
//                              speed, angleVariance, startColorRed, textureFileName, emitterType, ...)

#include <string>

#include "Manifest.h"

namespace assetgen {

// Throws ManifestError for a key the engine does not read or a value that is not a number where one
// is needed.
std::string particlePlist(const ParticleSpec& effect);

}  // namespace assetgen
