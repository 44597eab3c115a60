/*
 * Creates and clones layout parameters. clone() asks the virtual createCloneInstance for an empty
 * object of the same kind and then has copyProperties fill it, so a new kind must override both.
 */
#include "ui/LayoutParameter.h"

NS_CC_BEGIN

namespace ui {

const Margin Margin::ZERO = Margin(0, 0, 0, 0);

namespace {

// The parameter constructors are protected, so create() calls new itself and only hands the object
// here.
template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

}  // namespace

LayoutParameter* LayoutParameter::create() { return autoreleased(new LayoutParameter()); }

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) { _margin = model->_margin; }

LinearLayoutParameter* LinearLayoutParameter::create() { return autoreleased(new LinearLayoutParameter()); }

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) setGravity(linear->getGravity());
}

RelativeLayoutParameter* RelativeLayoutParameter::create() { return autoreleased(new RelativeLayoutParameter()); }

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

// Alignment and names come only from a model of the same kind; another kind gives just its margin.
// The placed mark is not copied, so a clone starts unplaced.
void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    auto* relative = dynamic_cast<RelativeLayoutParameter*>(model);
    if (!relative) return;
    setAlign(relative->getAlign());
    setRelativeName(relative->getRelativeName());
    setRelativeToWidgetName(relative->getRelativeToWidgetName());
}

}  // namespace ui

NS_CC_END
