/*
 * Keeps at most one undo step and posts the change notification when a step is stored, taken or
 * cleared, including from the factory and the destructor.
 */
#include "game/model/gameboard/history/DrawingHistoryModel.h"

#include <new>

#include "base/NotificationCenter.h"

AbstractModel* DrawingHistoryModel::create() {
    auto* model = new (std::nothrow) DrawingHistoryModel();
    if (model) model->clearHistory();
    return model;
}

DrawingHistoryModel::~DrawingHistoryModel() {
    clearHistory();
}

void DrawingHistoryModel::postChange() {
    cocos2d::__NotificationCenter::getInstance()->postNotification(kChangeNotification);
}

void DrawingHistoryModel::clearHistory() {
    m_currentStep.reset();
    postChange();
}

void DrawingHistoryModel::addStep(boost::shared_ptr<DrawingHistoryStep> step) {
    m_currentStep = std::move(step);
    postChange();
}

// The move leaves the member empty, so a second call returns an empty pointer until addStep runs
// again.
boost::shared_ptr<DrawingHistoryStep> DrawingHistoryModel::getUndoStep() {
    if (!m_currentStep) return {};
    postChange();
    return std::move(m_currentStep);
}
