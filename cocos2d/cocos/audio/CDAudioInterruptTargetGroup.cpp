/*
 * Fans mute and enable changes out to a list of targets. Being such a target itself, a group can
 * be a member of another group.
 */
#include "audio/CDAudioInterruptTargetGroup.h"

namespace CocosDenshion {

namespace {
constexpr int kInitialCapacity = 32;
}

CDAudioInterruptTargetGroup::CDAudioInterruptTargetGroup() {
    children_.reserve(kInitialCapacity);
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptProtocol* target) {
    // The target takes the group's state before joining, so members start out in agreement.
    target->setMute(mute_);
    target->setEnabled(enabled_);
    children_.pushBack(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptProtocol* target) {
    children_.eraseObject(target);
}

void CDAudioInterruptTargetGroup::setMute(bool muteValue) {
    // Setting the present value again reaches no member, even one that was changed on its own.
    if (muteValue == mute_) return;
    mute_ = muteValue;
    for (auto* child : children_) child->setMute(muteValue);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    for (auto* child : children_) child->setEnabled(enabledValue);
}

}  // namespace CocosDenshion
