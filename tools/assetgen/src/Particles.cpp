/*
 * Builds the XML property list of one particle effect by laying its settings over a full table of
 * defaults. The table serves three ends: it fills in what the effect leaves out, it is the list of
 * allowed keys, and its "s:" marks tell strings from numbers. Settings are checked while they are
 * merged, so writing starts only once they have all passed.
 */
#include "Particles.h"

#include <cstdlib>
#include <map>

namespace assetgen {

namespace {

// Every key the engine reads, with the value of a plain soft emitter. Strings are marked "s:".
const std::map<std::string, std::string>& defaults() {
    // Built once on first use and shared by later calls, so a caller must copy it before changing
    // values. Being a sorted map, it also fixes the order of the keys in the output.
    static const std::map<std::string, std::string> table = {
        {"maxParticles", "40"}, {"duration", "-1"}, {"emitterType", "0"},
        {"angle", "90"}, {"angleVariance", "20"},
        {"blendFuncSource", "770"}, {"blendFuncDestination", "1"},
        {"startColorRed", "1"}, {"startColorGreen", "1"}, {"startColorBlue", "1"}, {"startColorAlpha", "1"},
        {"startColorVarianceRed", "0"}, {"startColorVarianceGreen", "0"}, {"startColorVarianceBlue", "0"},
        {"startColorVarianceAlpha", "0"},
        {"finishColorRed", "1"}, {"finishColorGreen", "1"}, {"finishColorBlue", "1"}, {"finishColorAlpha", "0"},
        {"finishColorVarianceRed", "0"}, {"finishColorVarianceGreen", "0"}, {"finishColorVarianceBlue", "0"},
        {"finishColorVarianceAlpha", "0"},
        {"startParticleSize", "20"}, {"startParticleSizeVariance", "6"},
        {"finishParticleSize", "8"}, {"finishParticleSizeVariance", "2"},
        {"sourcePositionx", "0"}, {"sourcePositiony", "0"},
        {"sourcePositionVariancex", "4"}, {"sourcePositionVariancey", "4"},
        {"rotationStart", "0"}, {"rotationStartVariance", "0"}, {"rotationEnd", "0"}, {"rotationEndVariance", "0"},
        {"gravityx", "0"}, {"gravityy", "0"}, {"speed", "40"}, {"speedVariance", "10"},
        {"radialAcceleration", "0"}, {"radialAccelVariance", "0"},
        {"tangentialAcceleration", "0"}, {"tangentialAccelVariance", "0"},
        {"maxRadius", "60"}, {"maxRadiusVariance", "10"}, {"minRadius", "0"}, {"minRadiusVariance", "0"},
        {"rotatePerSecond", "90"}, {"rotatePerSecondVariance", "0"},
        {"particleLifespan", "1"}, {"particleLifespanVariance", "0.3"},
        {"textureFileName", "s:particle_texture.png"},
    };
    return table;
}

// Chooses the integer tag; the other unmarked keys are written as reals, even duration with its
// whole default of -1.
bool isInteger(const std::string& key) {
    return key == "maxParticles" || key == "emitterType" || key == "blendFuncSource" ||
           key == "blendFuncDestination";
}

}  // namespace

std::string particlePlist(const ParticleSpec& effect) {
    std::map<std::string, std::string> values = defaults();
    for (const auto& [key, value] : effect.params) {
        const auto known = values.find(key);
        if (known == values.end()) throw ManifestError(effect.where + ": particle key '" + key + "' is not read by the engine");
        // The mark is put back on the new value because the writing loop below tells strings by
        // the mark, not by the key.
        if (known->second.rfind("s:", 0) == 0) {
            known->second = "s:" + value;
            continue;
        }
        char* end = nullptr;
        std::strtod(value.c_str(), &end);
        // strtod stops at the first character it cannot read, so "12px" leaves end at 'p' and is
        // refused. An empty value needs its own test, since end then already points at the
        // terminator.
        if (value.empty() || *end != '\0') throw ManifestError(effect.where + ": " + key + " needs a number");
        known->second = value;
    }
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : values) {
        xml += "<key>" + key + "</key>";
        if (value.rfind("s:", 0) == 0) xml += "<string>" + value.substr(2) + "</string>\n";
        else if (isInteger(key)) xml += "<integer>" + value + "</integer>\n";
        else xml += "<real>" + value + "</real>\n";
    }
    xml += "</dict>\n</plist>\n";
    return xml;
}

}  // namespace assetgen
