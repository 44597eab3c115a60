#pragma once

#include <rapidjson/document.h>

#include <string>

#include "ExperimentManager.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace pushtest {

// The variant of an experiment as a reply of the experiments service would set it.
inline void SetExperimentVariant(const char* experiment, int variant) {
    ExperimentManager* experiments = ExperimentManager::getInstance();
    if (experiments->getExperimentValue(experiment) < 0) {
        experiments->RPOXExperimentCall(0);
        cocos2d::Director::getInstance()->getScheduler()->unschedule(
            CC_SCHEDULE_SELECTOR(ExperimentManager::RPOXExperimentCall), experiments);
    }
    rapidjson::Document reply;
    reply.Parse(
        ("{\"" + std::string(experiment) + "\":{\"variant\":" + std::to_string(variant) + "}}").c_str());
    experiments->parseRPOXCallResponse(reply);
}

}  // namespace pushtest
