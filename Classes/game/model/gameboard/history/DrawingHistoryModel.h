#pragma once

#include <boost/shared_ptr.hpp>

#include "game/model/AbstractModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/history/DrawingHistoryStep.h"

// One-level undo of the drawing board: holds the step made at the last pen down. Every change
// posts "GameboardNotification_DrawingHistoryChange".
class DrawingHistoryModel : public AbstractModel {
public:
    static constexpr const char* kChangeNotification = GameboardNotificationNames::DrawingHistoryChange;

    // The registry's factory.
    static AbstractModel* create();

    ~DrawingHistoryModel() override;

    void clearHistory();
    // Replaces the current step.
    void addStep(boost::shared_ptr<DrawingHistoryStep> step);
    // Hands out the current step and forgets it; empty, and nothing posted, when there is none.
    boost::shared_ptr<DrawingHistoryStep> getUndoStep();
    // There is no redo.
    int getRedoCount() const { return 0; }
    bool hasUndoStep() const { return static_cast<bool>(m_currentStep); }

private:
    DrawingHistoryModel() = default;
    void postChange();

    boost::shared_ptr<DrawingHistoryStep> m_currentStep;
};
